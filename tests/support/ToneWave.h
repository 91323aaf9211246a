// Builds small PCM waves in memory for the sound tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace testwave {

inline void Put16(std::vector<std::uint8_t>& v, std::uint32_t x) {
  v.push_back(static_cast<std::uint8_t>(x));
  v.push_back(static_cast<std::uint8_t>(x >> 8));
}
inline void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// A RIFF/WAVE file: a PCM fmt chunk and the sample bytes as they are.
inline std::vector<std::uint8_t> Wav(int rate, int bits, int channels, const std::vector<std::uint8_t>& samples) {
  std::vector<std::uint8_t> v;
  const std::uint32_t align = static_cast<std::uint32_t>(channels * bits / 8);
  v.insert(v.end(), {'R', 'I', 'F', 'F'});
  Put32(v, static_cast<std::uint32_t>(4 + 8 + 16 + 8 + samples.size()));
  v.insert(v.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(v, 16);
  Put16(v, 1);
  Put16(v, static_cast<std::uint32_t>(channels));
  Put32(v, static_cast<std::uint32_t>(rate));
  Put32(v, static_cast<std::uint32_t>(rate) * align);
  Put16(v, align);
  Put16(v, static_cast<std::uint32_t>(bits));
  v.insert(v.end(), {'d', 'a', 't', 'a'});
  Put32(v, static_cast<std::uint32_t>(samples.size()));
  v.insert(v.end(), samples.begin(), samples.end());
  return v;
}

// A mono sine tone of freq Hz lasting frames frames, at amplitude (0..1 of
// full scale); 8-bit samples are unsigned, 16-bit signed.
inline std::vector<std::uint8_t> Tone(int rate, int bits, double freq, int frames, double amplitude = 0.5) {
  std::vector<std::uint8_t> samples;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < frames; ++i) {
    double s = amplitude * std::sin(2 * pi * freq * i / rate);
    if (bits == 8) {
      samples.push_back(static_cast<std::uint8_t>(std::lround(128 + 127 * s)));
    } else {
      Put16(samples, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(32767 * s))));
    }
  }
  return Wav(rate, bits, 1, samples);
}

}  // namespace testwave
