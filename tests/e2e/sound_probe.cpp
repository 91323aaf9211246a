// Plays two waves through the SDL sound device, the second cutting the
// first, and reports when it started each (milliseconds after the device
// was opened) and the device's format:
//   rate=R channels=C buffer=B first=T1 second=T2 silent=S
// Run with SDL_AUDIODRIVER=disk to have every sample written to a file.
#include <chrono>
#include <cstdio>
#include <thread>

#include "backends/sdl/SdlAudio.h"
#include "tests/support/ToneWave.h"

int main() {
  using Clock = std::chrono::steady_clock;
  const auto first = testwave::Tone(22050, 16, 440, 22050 * 6 / 10);   // 600 ms
  const auto second = testwave::Tone(11025, 8, 1320, 11025 * 3 / 10);  // 300 ms
  SdlAudio audio;
  audio.Open();
  const auto opened = Clock::now();
  auto since = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - opened).count(); };
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const long long t1 = since();
  audio.Play("FIRST", first.data(), first.size(), true);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const long long t2 = since();
  audio.Play("SECOND", second.data(), second.size(), true);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  std::printf("rate=%d channels=%d buffer=%d first=%lld second=%lld silent=%d\n", audio.Rate(), audio.Channels(),
              audio.BufferFrames(), t1, t2, audio.Silent() ? 1 : 0);
  audio.Close();
  return 0;
}
