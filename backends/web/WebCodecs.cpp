// Decoding of .bmp pictures for the web build, which has no SDL: the
// uncompressed forms (1, 4, 8 bits with a palette; 24 and 32 bits), rows
// bottom up or, with a negative height, top down. Palette pictures expand
// to their exact palette colours; pixels come out 0x00BBGGRR.
#include <climits>
#include <cstring>

#include "toolkit/Codecs.h"

namespace {

std::uint32_t U16(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t U32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

bool DecodeBmp(const std::uint8_t* data, std::size_t size, DecodedImage& out) {
  out = DecodedImage{};
  if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') return false;
  const std::uint32_t offset = U32(data + 10);
  const std::uint32_t header = U32(data + 14);
  if (header < 40 || 14 + static_cast<std::size_t>(header) > size) return false;
  const std::int32_t w = static_cast<std::int32_t>(U32(data + 18));
  const std::int32_t rawH = static_cast<std::int32_t>(U32(data + 22));
  const std::uint32_t bits = U16(data + 28);
  const std::uint32_t compression = U32(data + 30);
  std::uint32_t colours = U32(data + 46);
  if (w <= 0 || rawH == 0 || rawH == INT_MIN || w > 16384) return false;
  const bool topDown = rawH < 0;
  const std::int32_t h = topDown ? -rawH : rawH;
  if (h > 16384) return false;
  // BI_RGB, or BI_BITFIELDS for 32 bits in the usual order.
  if (compression != 0 && !(compression == 3 && bits == 32)) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  std::uint32_t palette[256] = {};
  if (bits <= 8) {
    const std::uint32_t most = 1u << bits;
    if (colours == 0 || colours > most) colours = most;
    const std::size_t at = 14 + static_cast<std::size_t>(header);
    if (at + static_cast<std::size_t>(colours) * 4 > size) return false;
    for (std::uint32_t i = 0; i < colours; ++i) {
      const std::uint8_t* e = data + at + i * 4;  // blue, green, red, unused
      palette[i] = e[2] | e[1] << 8 | e[0] << 16;
    }
  }
  const std::size_t rowBytes = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
  if (offset > size || rowBytes * h > size - offset) return false;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<std::size_t>(w) * h);
  for (std::int32_t y = 0; y < h; ++y) {
    const std::uint8_t* row = data + offset + rowBytes * (topDown ? y : h - 1 - y);
    std::uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * w;
    for (std::int32_t x = 0; x < w; ++x) {
      switch (bits) {
        case 24:
        case 32: {
          const std::uint8_t* p = row + static_cast<std::size_t>(x) * (bits / 8);
          dst[x] = p[2] | p[1] << 8 | p[0] << 16;
          break;
        }
        default: {
          const std::size_t bit = static_cast<std::size_t>(x) * bits;
          const unsigned index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
          dst[x] = palette[index];
        }
      }
    }
  }
  return true;
}
