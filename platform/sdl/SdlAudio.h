// The sound device of the SDL backend: one wave at a time, each wave
// converted once to the device's format and kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class SdlAudio {
 public:
  SdlAudio();
  ~SdlAudio();
  // Opens the device with a small buffer. Without a device (no sound
  // server) it falls back to SDL's dummy driver and plays silently.
  void Open();
  void Close();
  // Starting a wave stops the one playing at once. Synchronous plays
  // return when the wave has been heard to its end (with no device: after
  // the wave's length).
  void Play(const std::string& name, const std::uint8_t* wav, std::size_t size, bool async);
  bool Silent() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
