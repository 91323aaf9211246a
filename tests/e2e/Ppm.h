// Writes a frame of 0x00BBGGRR pixels as a binary PPM picture.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Puts w and h in the header but writes the whole vector, so frame must hold exactly w * h pixels.
inline bool WritePpm(const char* path, const std::vector<std::uint32_t>& frame, int w, int h) {
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  std::fprintf(out, "P6\n%d %d\n255\n", w, h);
  for (std::uint32_t c : frame) {
    // Red is the low byte: 0x0066FF becomes FF 66 00.
    unsigned char rgb[3] = {static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
                            static_cast<unsigned char>((c >> 16) & 0xFF)};
    std::fwrite(rgb, 1, 3, out);
  }
  // Closing flushes buffered bytes, so a full disk can first show here.
  return std::fclose(out) == 0;
}
