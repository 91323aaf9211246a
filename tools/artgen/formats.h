// The pictures the generator makes and the file formats it writes them in:
// .bmp (24-bit or 8-bit palette), .wav, .cur, .ico and .png.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

enum class KeyRule { None, BottomLeft, TopLeft };

struct Picture {
  std::string folder;  // "bitmap" or "form"
  std::string name;    // file name without extension, upper case
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;  // 0x00BBGGRR, top row first
  int depth = 24;                 // 24 or 8
  KeyRule rule = KeyRule::None;
  std::uint32_t key = 0;
  // 1 where the picture shows; empty for pictures drawn opaque.
  std::vector<std::uint8_t> visible;
  bool dither = false;  // error diffusion when reduced to a palette
  // Filled for 8-bit pictures by Reduce().
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> index;

  std::uint32_t& At(int x, int y) { return px[std::size_t(y) * w + x]; }
  std::uint32_t At(int x, int y) const { return px[std::size_t(y) * w + x]; }
  bool Visible(int x, int y) const { return visible.empty() || visible[std::size_t(y) * w + x]; }
};

// Reduces an 8-bit picture to a palette of at most 256 colours (the key
// colour, when the picture has one, keeps its own entry and no visible
// pixel maps to it), and replaces its pixels by the palette colours.
void Reduce(Picture& p);

// Chooses up to `count` colours for the given pixels (variance-splitting
// median cut, then a few rounds of refinement).
std::vector<std::uint32_t> ChoosePalette(const std::vector<std::uint32_t>& colours, int count);
// The nearest palette entry among [first, palette.size()).
int Nearest(const std::vector<std::uint32_t>& palette, std::uint32_t c, int first = 0);

std::vector<std::uint8_t> EncodeBmp(const Picture& p);

// Samples -1..1; 16-bit signed or 8-bit unsigned PCM, one channel.
std::vector<std::uint8_t> EncodeWav(int rate, int bits, const std::vector<float>& samples, std::uint64_t seed);

// One image of a cursor or icon file: 256 colours and a transparency mask.
struct IconImage {
  int w = 0, h = 0;
  std::vector<std::uint32_t> px;  // 0x00BBGGRR
  std::vector<std::uint8_t> visible;
  int hotX = 0, hotY = 0;
};
std::vector<std::uint8_t> EncodeCursorOrIcon(bool cursor, const std::vector<IconImage>& images);

// RGBA pixels 0xAABBGGRR.
std::vector<std::uint8_t> EncodePng(int w, int h, const std::vector<std::uint32_t>& rgba);

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace art
