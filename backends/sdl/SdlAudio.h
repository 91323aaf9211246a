// The sound device of the SDL backend: one wave at a time, each wave
// converted once to the device's format and kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class SdlAudio {
 public:
  SdlAudio();
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Starts SDL's sound and names the game's stream for the sound server,
  // but opens no device: the device opens with the first sound, with a
  // small buffer, and closes again once it has had nothing to play for a
  // second, so that the sound server may sleep while the game rests (a
  // stream that stays open keeps it busy, paused or not). Without a device
  // (no sound server) it falls back to SDL's dummy driver and plays
  // silently.
  void Start();
  // Starts and opens the device now (closed again after a second without
  // a sound), so that its format is known before the first sound.
  void Open();
  void Close();
  // For the end of the process: leaves the device to the system instead
  // of closing it, which would hold the exit for SDL's drain of three
  // buffers after the last sound was heard. Nothing plays any more.
  void LeaveToSystem();
  // Starting a wave stops the one playing at once. A wave played for the
  // first time without waiting is converted by the device's thread, which
  // then starts it. Synchronous plays
  // return the wave's length after they began, on the monotonic clock
  // (with no device too); a device that was late for the wave (it had
  // just opened) plays the rest of it after that, and the waves started
  // meanwhile follow it. They wait by `waitUntil` when given: it waits
  // until the clock (CLOCK_MONOTONIC, ns) reaches its argument and says
  // false when it was cut short (the window is asked to close), which cuts
  // the wave too.
  void Play(const std::string& name, const std::uint8_t* wav, std::size_t size, bool async,
            const std::function<bool(std::int64_t)>& waitUntil = {});
  bool Silent() const;

  // The device's format since it was opened last: signed 16-bit
  // native-endian samples, Rate() frames a second of Channels() interleaved
  // samples, taken from the queue BufferFrames() frames at a time.
  int Rate() const;
  int Channels() const;
  int BufferFrames() const;

  // Decodes a wave (any PCM rate and width SDL reads) and converts it to
  // signed 16-bit native-endian samples at rate and channels, interleaved.
  static bool Convert(const std::uint8_t* wav, std::size_t size, int rate, int channels,
                      std::vector<std::int16_t>& out);

  // The state shared with the device's thread (SdlAudio.cpp).
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
