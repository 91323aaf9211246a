// Decoders of the file formats the game carries: .bmp pictures, .wav
// headers, .cur cursors and .ico icons; the same on every backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A decoded picture: width x height pixels 0x00BBGGRR, top row first;
// palette pictures are expanded to their exact palette colours.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};
bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& out);

// The format of an uncompressed PCM wave.
struct WavInfo {
  int rate = 0;
  int bits = 0;
  int channels = 0;
  std::uint32_t frames = 0;
  std::uint32_t durationMs = 0;  // frames * 1000 / rate, rounded to nearest
  std::size_t dataOffset = 0;
  std::size_t dataSize = 0;
};
bool ParseWav(const std::uint8_t* data, std::size_t size, WavInfo& out);

// A cursor or icon image: ARGB pixels (0xAARRGGBB, alpha 0 where the
// transparency mask is set), top row first.
struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<std::uint32_t> argb;
};
// The first image of a .cur file.
bool DecodeCur(const std::uint8_t* data, std::size_t size, CursorImage& out);
// Every image of an .ico file (hot spot 0, 0).
bool DecodeIco(const std::uint8_t* data, std::size_t size, std::vector<CursorImage>& out);
