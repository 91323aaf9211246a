// The SDL sound device: conversion of the game's wave formats, the cut of
// a playing sound and the synchronous wait. The device is SDL's disk
// driver, which writes every sample it plays (silence included) to a file
// in real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <time.h>
#include <unistd.h>

#include "backends/sdl/SdlAudio.h"
#include "tests/support/ToneWave.h"

namespace {

using Samples = std::vector<std::int16_t>;

// Sign changes of one channel, with a little hysteresis so that the ripple
// of a resampler around zero does not count.
int ZeroCrossings(const Samples& s, int channels, int channel) {
  int crossings = 0, sign = 0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < s.size(); i += static_cast<std::size_t>(channels)) {
    int now = s[i] > 500 ? 1 : s[i] < -500 ? -1 : 0;
    if (now != 0 && sign != 0 && now != sign) ++crossings;
    if (now != 0) sign = now;
  }
  return crossings;
}

TEST(SdlAudioConvert, EveryWaveFormatOfTheGameKeepsItsLengthAndPitch) {
  struct Format {
    int rate, bits;
  };
  const Format formats[] = {{11025, 8}, {11025, 16}, {22000, 8}, {22050, 16}, {44100, 16}, {48000, 16}};
  struct Device {
    int rate, channels;
  };
  const Device devices[] = {{44100, 1}, {48000, 2}, {22050, 1}};
  const double freq = 500;
  for (const Format& f : formats) {
    const int frames = f.rate / 5;  // 200 ms
    const std::vector<std::uint8_t> wav = testwave::Tone(f.rate, f.bits, freq, frames, 0.5);
    for (const Device& d : devices) {
      std::string what = std::to_string(f.rate) + " Hz " + std::to_string(f.bits) + " bit to " +
                         std::to_string(d.rate) + " Hz x" + std::to_string(d.channels);
      Samples out;
      ASSERT_TRUE(SdlAudio::Convert(wav.data(), wav.size(), d.rate, d.channels, out)) << what;
      ASSERT_EQ(out.size() % static_cast<std::size_t>(d.channels), 0u) << what;
      const double deviceFrames = static_cast<double>(out.size()) / d.channels;
      EXPECT_NEAR(deviceFrames, frames * static_cast<double>(d.rate) / f.rate, 1.0) << what;
      // 200 ms of 500 Hz: 200 sign changes on every channel.
      for (int ch = 0; ch < d.channels; ++ch)
        EXPECT_NEAR(ZeroCrossings(out, d.channels, ch), 2 * freq * 0.2, 2) << what << " channel " << ch;
      // Half of full scale, centred on zero (8-bit samples are unsigned).
      int peak = 0;
      double sum = 0;
      for (std::int16_t s : out) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        sum += s;
      }
      EXPECT_NEAR(peak, 16384, 1000) << what;
      EXPECT_LT(std::fabs(sum / static_cast<double>(out.size())), 200) << what;
    }
  }
}

TEST(SdlAudioConvert, RejectsWhatIsNotAWave) {
  const std::vector<std::uint8_t> junk(100, 7);
  Samples out;
  EXPECT_FALSE(SdlAudio::Convert(junk.data(), junk.size(), 44100, 1, out));
  EXPECT_FALSE(SdlAudio::Convert(nullptr, 0, 44100, 1, out));
}

// Where the first samples of wave stand in the recording, from `from` on;
// npos when they do not occur.
std::size_t Find(const Samples& rec, const Samples& wave, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  const std::size_t n = std::min<std::size_t>(wave.size(), 64);
  for (std::size_t i = from; i + n <= rec.size() && i <= to; ++i) {
    if (std::equal(wave.begin(), wave.begin() + static_cast<std::ptrdiff_t>(n),
                   rec.begin() + static_cast<std::ptrdiff_t>(i)))
      return i;
  }
  return std::string::npos;
}

// How many samples of wave the recording holds unchanged from at on.
std::size_t Matching(const Samples& rec, std::size_t at, const Samples& wave) {
  std::size_t k = 0;
  while (k < wave.size() && at + k < rec.size() && rec[at + k] == wave[k]) ++k;
  return k;
}

bool AllSilent(const Samples& rec, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to && i < rec.size(); ++i)
    if (rec[i] != 0) return false;
  return true;
}

class DiskAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "quorlx_audio_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
    audio_.Open();
    ASSERT_FALSE(audio_.Silent());
    ASSERT_GT(audio_.Rate(), 0);
    ASSERT_GT(audio_.Channels(), 0);
  }
  void TearDown() override {
    audio_.Close();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    std::remove(path_.c_str());
  }
  // Closes the device and reads back every sample it played.
  Samples Recording() {
    audio_.Close();
    std::ifstream in(path_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    Samples s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
  }
  // The wave as the device receives it.
  Samples AsDevice(const std::vector<std::uint8_t>& wav) {
    Samples s;
    EXPECT_TRUE(SdlAudio::Convert(wav.data(), wav.size(), audio_.Rate(), audio_.Channels(), s));
    return s;
  }
  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  SdlAudio audio_;
  std::string path_;
};

TEST_F(DiskAudio, ASecondSoundCutsTheFirstAndPlaysToItsEnd) {
  const auto first = testwave::Tone(22050, 16, 440, 22050 / 2);   // 500 ms
  const auto second = testwave::Tone(11025, 8, 1000, 11025 / 7);  // about 143 ms
  audio_.Play("FIRST", first.data(), first.size(), true);
  Pause(100);
  audio_.Play("SECOND", second.data(), second.size(), true);
  Pause(300);
  const Samples a = AsDevice(first), b = AsDevice(second);
  const Samples rec = Recording();

  const std::size_t startA = Find(rec, a);
  ASSERT_NE(startA, std::string::npos) << "the first sound never reached the device";
  EXPECT_TRUE(AllSilent(rec, 0, startA));
  const std::size_t heardA = Matching(rec, startA, a);
  EXPECT_GT(heardA, 0u);
  EXPECT_LT(heardA, a.size()) << "the first sound was not cut";

  // The second follows at once (at most one device buffer of silence).
  const std::size_t endA = startA + heardA;
  const std::size_t gap = static_cast<std::size_t>(audio_.BufferFrames() * audio_.Channels());
  const std::size_t startB = Find(rec, b, endA, endA + gap);
  ASSERT_NE(startB, std::string::npos) << "the second sound does not follow the first";
  EXPECT_TRUE(AllSilent(rec, endA, startB));
  EXPECT_EQ(Matching(rec, startB, b), b.size()) << "the second sound was not played in full";
  EXPECT_TRUE(AllSilent(rec, startB + b.size(), rec.size()));
}

TEST_F(DiskAudio, ASynchronousPlayReturnsOnceTheWholeSoundReachedTheDevice) {
  const auto wave = testwave::Tone(48000, 16, 660, 48000 * 3 / 20);  // 150 ms
  const Samples w = AsDevice(wave);
  audio_.Play("WAVE", wave.data(), wave.size(), false);
  // Closing the device now drops whatever it has not yet played.
  const Samples rec = Recording();
  const std::size_t start = Find(rec, w);
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(Matching(rec, start, w), w.size());
}

std::int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// A synchronous play waits by the caller's wait, until its start plus the
// wave's exact length on the clock; a wait cut short cuts the sound.
TEST_F(DiskAudio, ASynchronousPlayWaitsUntilItsExactEndAndACutWaitCutsTheSound) {
  const auto wave = testwave::Tone(48000, 16, 660, 48000 * 3 / 20);  // 150 ms
  const Samples w = AsDevice(wave);
  const std::int64_t length = static_cast<std::int64_t>(w.size() / audio_.Channels()) * 1000000000 / audio_.Rate();
  std::int64_t asked = 0, called = 0;
  const std::int64_t before = MonotonicNs();
  audio_.Play("WAVE", wave.data(), wave.size(), false, [&](std::int64_t end) {
    called = MonotonicNs();
    asked = end;
    std::this_thread::sleep_for(std::chrono::nanoseconds(end - called));
    return true;
  });
  EXPECT_GE(asked, before + length);
  EXPECT_LE(asked, called + length);

  const auto bell = testwave::Tone(44100, 16, 880, 44100);  // 1 s
  audio_.Play("BELL", bell.data(), bell.size(), false, [](std::int64_t) { return false; });
  Pause(600);  // long enough for most of the sound, had it gone on
  const Samples b = AsDevice(bell);
  const Samples rec = Recording();
  const std::size_t startW = Find(rec, w);
  ASSERT_NE(startW, std::string::npos);
  EXPECT_EQ(Matching(rec, startW, w), w.size()) << "the waited sound was not played in full";
  const std::size_t startB = Find(rec, b, startW + w.size());
  if (startB != std::string::npos) { EXPECT_LT(Matching(rec, startB, b), b.size() / 4) << "the cut sound played on"; }
}

TEST_F(DiskAudio, ASynchronousPlayCutsAnAsynchronousOne) {
  const auto bell = testwave::Tone(44100, 16, 880, 44100);      // 1 s
  const auto err = testwave::Tone(22050, 16, 300, 22050 / 10);  // 100 ms
  audio_.Play("BELL", bell.data(), bell.size(), true);
  Pause(50);
  const auto start = std::chrono::steady_clock::now();
  audio_.Play("ERR", err.data(), err.size(), false);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The wait is for the second sound only, not for the rest of the first.
  EXPECT_LT(waited, std::chrono::milliseconds(600));
  const Samples b = AsDevice(bell), e = AsDevice(err);
  const Samples rec = Recording();
  const std::size_t startB = Find(rec, b);
  ASSERT_NE(startB, std::string::npos);
  const std::size_t heardB = Matching(rec, startB, b);
  EXPECT_LT(heardB, b.size());
  const std::size_t startE = Find(rec, e, startB + heardB);
  ASSERT_NE(startE, std::string::npos);
  EXPECT_EQ(Matching(rec, startE, e), e.size());
}

// A device that has just opened can be late by more than a buffer (a sound
// server starts its stream), so a synchronous wait may end before the
// device has the whole wave: the wave still plays to its end, and the
// sounds started after it follow it in turn, the same wave again too.
// The waits here end at once, before the device took any of it.
TEST_F(DiskAudio, ASynchronousSoundTheDeviceIsLateForPlaysToItsEndAndTheNextFollow) {
  const auto karte = testwave::Tone(11025, 8, 700, 11025 / 5);       // 200 ms
  const auto endex = testwave::Tone(11025, 8, 300, 11025 * 3 / 10);  // 300 ms
  const auto ended = [](std::int64_t) { return true; };
  const auto before = std::chrono::steady_clock::now();
  audio_.Play("KARTE", karte.data(), karte.size(), false, ended);
  audio_.Play("KARTE", karte.data(), karte.size(), false, ended);
  // Each play returned when its wait ended, not when the device had it.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(150));
  audio_.Play("ENDEX", endex.data(), endex.size(), true);
  Pause(900);
  const Samples k = AsDevice(karte), e = AsDevice(endex);
  const std::size_t gap = static_cast<std::size_t>(audio_.BufferFrames() * audio_.Channels());
  const Samples rec = Recording();
  const std::size_t first = Find(rec, k);
  ASSERT_NE(first, std::string::npos) << "the first sound never reached the device";
  ASSERT_EQ(Matching(rec, first, k), k.size()) << "the first sound was cut";
  const std::size_t second = first + k.size();
  ASSERT_EQ(Matching(rec, second, k), k.size()) << "the same sound again does not follow whole";
  // The wave started without waiting is converted once the device asks
  // for it: at most a buffer of silence before it.
  const std::size_t third = Find(rec, e, second + k.size(), second + k.size() + gap);
  ASSERT_NE(third, std::string::npos) << "the last sound does not follow";
  EXPECT_TRUE(AllSilent(rec, second + k.size(), third));
  EXPECT_EQ(Matching(rec, third, e), e.size()) << "the last sound was not played in full";
  EXPECT_TRUE(AllSilent(rec, third + e.size(), rec.size()));
}

TEST(SdlAudioWithoutDevice, RunsSilentAndASynchronousPlayStillTakesTheSoundsLength) {
  setenv("SDL_AUDIODRIVER", "quorlx-no-such-driver", 1);
  SdlAudio audio;
  audio.Open();
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_TRUE(audio.Silent());
  const auto err = testwave::Tone(22050, 16, 300, 22050 * 12 / 100);  // 120 ms
  auto start = std::chrono::steady_clock::now();
  audio.Play("ERR", err.data(), err.size(), false);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(120));
  const auto endex = testwave::Tone(11025, 8, 300, 11025);  // 1 s
  start = std::chrono::steady_clock::now();
  audio.Play("ENDEX", endex.data(), endex.size(), true);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  audio.Close();
}

}  // namespace
