// Readers of .bmp pictures, .wav headers and .cur/.ico files. Plain C++:
// every offset and size read from a file is checked against the bytes at
// hand.
#include "toolkit/Codecs.h"

#include <climits>
#include <cstring>

namespace {

std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t S32(const std::uint8_t* p) { return static_cast<std::int32_t>(U32(p)); }

// --- .cur / .ico

constexpr int kMaxSide = 256;  // the largest image an icon directory can describe

// Where the parts of one DIB image of an icon or cursor lie.
struct DibImage {
  std::int32_t w = 0, h = 0;
  std::uint16_t bpp = 0;
  bool topDown = false;
  const std::uint8_t* palette = nullptr;
  std::uint32_t paletteCount = 0;
  const std::uint8_t* xorBits = nullptr;  // the colour rows
  std::size_t xorStride = 0;
  const std::uint8_t* andBits = nullptr;  // the 1-bit mask rows; none for some 32-bit images
  std::size_t andStride = 0;
};

// Reads a BITMAPINFOHEADER whose height counts the colour image and the
// AND mask together, and finds the palette, the colour (XOR) rows and the
// mask rows behind it.
bool ReadDibImage(const std::uint8_t* p, std::size_t size, DibImage& d) {
  if (size < 40) return false;
  std::uint32_t headerSize = U32(p);
  if (headerSize < 40 || headerSize > size) return false;
  d.w = S32(p + 4);
  std::int32_t h2 = S32(p + 8);
  d.bpp = U16(p + 14);
  std::uint32_t compression = U32(p + 16);
  std::uint32_t clrUsed = U32(p + 32);
  if (compression != 0) return false;  // BI_RGB only
  d.topDown = h2 < 0;
  if (d.topDown) h2 = -h2;
  d.h = h2 / 2;
  if (d.w <= 0 || d.w > kMaxSide || d.h <= 0 || d.h > kMaxSide) return false;
  if (d.bpp != 1 && d.bpp != 4 && d.bpp != 8 && d.bpp != 24 && d.bpp != 32) return false;

  std::size_t pos = headerSize;
  d.paletteCount = 0;
  if (d.bpp <= 8) {
    d.paletteCount = clrUsed != 0 ? clrUsed : (1u << d.bpp);
    if (d.paletteCount > (1u << d.bpp)) d.paletteCount = 1u << d.bpp;
  }
  if (size - pos < static_cast<std::size_t>(d.paletteCount) * 4) return false;
  d.palette = p + pos;
  pos += static_cast<std::size_t>(d.paletteCount) * 4;

  d.xorStride = ((static_cast<std::size_t>(d.w) * d.bpp + 31) / 32) * 4;
  d.andStride = ((static_cast<std::size_t>(d.w) + 31) / 32) * 4;
  std::size_t xorSize = d.xorStride * d.h;
  std::size_t andSize = d.andStride * d.h;
  if (size - pos < xorSize) return false;
  d.xorBits = p + pos;
  pos += xorSize;
  // A 32-bit image carries its own transparency; some writers leave its
  // mask out.
  d.andBits = nullptr;
  if (size - pos >= andSize) {
    d.andBits = p + pos;
  } else if (d.bpp != 32) {
    return false;
  }
  return true;
}

// A 32-bit image uses its alpha bytes only when one of them is not 0.
bool HasAlpha(const DibImage& d) {
  if (d.bpp != 32) return false;
  for (std::int32_t y = 0; y < d.h; ++y) {
    const std::uint8_t* row = d.xorBits + d.xorStride * y;
    for (std::int32_t x = 0; x < d.w; ++x)
      if (row[x * 4 + 3] != 0) return true;
  }
  return false;
}

// The colour of pixel x of a colour row as 0xAARRGGBB.
std::uint32_t PixelArgb(const DibImage& d, const std::uint8_t* row, std::int32_t x, bool hasAlpha) {
  std::uint32_t b = 0, g = 0, r = 0, a = 255;
  if (d.bpp <= 8) {
    std::uint32_t index;
    if (d.bpp == 8) {
      index = row[x];
    } else if (d.bpp == 4) {
      index = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    } else {
      index = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    if (index < d.paletteCount) {
      b = d.palette[index * 4];
      g = d.palette[index * 4 + 1];
      r = d.palette[index * 4 + 2];
    }
  } else {
    const std::uint8_t* px = row + static_cast<std::size_t>(x) * (d.bpp / 8);
    b = px[0];
    g = px[1];
    r = px[2];
    if (d.bpp == 32 && hasAlpha) a = px[3];
  }
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// Decodes one DIB image of an icon or cursor; its rows are bottom-up
// unless the height is negative, and a set mask bit leaves a pixel clear.
bool DecodeIconDib(const std::uint8_t* p, std::size_t size, CursorImage& out) {
  DibImage d;
  if (!ReadDibImage(p, size, d)) return false;
  const bool hasAlpha = HasAlpha(d);
  out.width = d.w;
  out.height = d.h;
  out.argb.assign(static_cast<std::size_t>(d.w) * d.h, 0);
  for (std::int32_t y = 0; y < d.h; ++y) {
    std::int32_t srcRow = d.topDown ? y : d.h - 1 - y;
    const std::uint8_t* row = d.xorBits + d.xorStride * srcRow;
    const std::uint8_t* mask = d.andBits ? d.andBits + d.andStride * srcRow : nullptr;
    for (std::int32_t x = 0; x < d.w; ++x) {
      if (mask && (mask[x >> 3] & (0x80 >> (x & 7)))) continue;  // transparent
      out.argb[static_cast<std::size_t>(y) * d.w + x] = PixelArgb(d, row, x, hasAlpha);
    }
  }
  return true;
}

bool IsPng(const std::uint8_t* p, std::size_t size) {
  static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= 8 && std::memcmp(p, sig, 8) == 0;
}

struct DirEntry {
  int hotX = 0, hotY = 0;
  const std::uint8_t* image = nullptr;
  std::size_t imageSize = 0;
};

// Reads the icon directory of an .ico (type 1) or .cur (type 2) file.
bool ReadDirectory(const std::uint8_t* data, std::size_t size, std::uint16_t type, std::vector<DirEntry>& entries) {
  if (!data || size < 6) return false;
  if (U16(data) != 0 || U16(data + 2) != type) return false;
  std::uint16_t count = U16(data + 4);
  if (count == 0 || size - 6 < static_cast<std::size_t>(count) * 16) return false;
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint8_t* e = data + 6 + 16 * static_cast<std::size_t>(i);
    DirEntry entry;
    // For a cursor the two words are the hot spot; for an icon they are
    // planes and bit count, which the image's own header repeats.
    entry.hotX = U16(e + 4);
    entry.hotY = U16(e + 6);
    std::uint32_t bytes = U32(e + 8);
    std::uint32_t offset = U32(e + 12);
    if (offset > size || bytes > size - offset) return false;
    entry.image = data + offset;
    entry.imageSize = bytes;
    entries.push_back(entry);
  }
  return true;
}

// --- .wav

// Reads the body of a "fmt " chunk: uncompressed PCM of whole-byte samples
// whose block size matches its channels and bits.
bool ReadFormat(const std::uint8_t* body, std::uint32_t chunkSize, std::size_t avail, WavInfo& info,
                std::uint16_t& blockAlign) {
  if (chunkSize < 16 || avail < 16) return false;
  std::uint16_t format = U16(body);
  if (format != 1) return false;  // uncompressed PCM only
  info.channels = U16(body + 2);
  info.rate = static_cast<int>(U32(body + 4));
  blockAlign = U16(body + 12);
  info.bits = U16(body + 14);
  if (info.channels < 1 || info.rate <= 0 || info.bits < 8 || info.bits > 32 || info.bits % 8 != 0) return false;
  return blockAlign == info.channels * info.bits / 8;
}

// Where the samples of the "data" chunk at offset body lie, how many whole
// frames they hold and how long they play. A data chunk cut short (a
// truncated file) plays what is there.
void MeasureData(std::size_t body, std::uint32_t chunkSize, std::size_t avail, std::uint16_t blockAlign,
                 WavInfo& info) {
  std::size_t bytes = chunkSize < avail ? chunkSize : avail;
  info.dataOffset = body;
  info.frames = static_cast<std::uint32_t>(bytes / blockAlign);
  info.dataSize = static_cast<std::size_t>(info.frames) * blockAlign;
  std::uint64_t rate = static_cast<std::uint64_t>(info.rate);
  info.durationMs = static_cast<std::uint32_t>((static_cast<std::uint64_t>(info.frames) * 1000 + rate / 2) / rate);
}

}  // namespace

bool ParseWav(const std::uint8_t* data, std::size_t size, WavInfo& out) {
  if (!data || size < 12) return false;
  if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return false;
  // The RIFF size may disagree with the file; the chunks are bounded by
  // the bytes we have.
  std::size_t pos = 12;
  bool haveFmt = false;
  WavInfo info;
  std::uint16_t blockAlign = 0;
  while (size - pos >= 8) {
    const std::uint8_t* chunk = data + pos;
    std::uint32_t chunkSize = U32(chunk + 4);
    std::size_t body = pos + 8;
    std::size_t avail = size - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (!ReadFormat(data + body, chunkSize, avail, info, blockAlign)) return false;
      haveFmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFmt) return false;
      MeasureData(body, chunkSize, avail, blockAlign, info);
      out = info;
      return true;
    }
    // Chunks are padded to an even size.
    std::uint64_t next = static_cast<std::uint64_t>(body) + chunkSize + (chunkSize & 1);
    if (next >= size) break;
    pos = static_cast<std::size_t>(next);
  }
  return false;
}

bool DecodeCur(const std::uint8_t* data, std::size_t size, CursorImage& out) {
  std::vector<DirEntry> entries;
  if (!ReadDirectory(data, size, 2, entries)) return false;
  const DirEntry& e = entries.front();
  if (IsPng(e.image, e.imageSize)) return false;
  CursorImage img;
  if (!DecodeIconDib(e.image, e.imageSize, img)) return false;
  img.hotX = e.hotX < img.width ? e.hotX : img.width - 1;
  img.hotY = e.hotY < img.height ? e.hotY : img.height - 1;
  out = std::move(img);
  return true;
}

bool DecodeIco(const std::uint8_t* data, std::size_t size, std::vector<CursorImage>& out) {
  std::vector<DirEntry> entries;
  if (!ReadDirectory(data, size, 1, entries)) return false;
  std::vector<CursorImage> images;
  for (const DirEntry& e : entries) {
    if (IsPng(e.image, e.imageSize)) continue;  // only DIB images are read
    CursorImage img;
    if (DecodeIconDib(e.image, e.imageSize, img)) images.push_back(std::move(img));
  }
  if (images.empty()) return false;
  out = std::move(images);
  return true;
}

// --- .bmp: the uncompressed forms (1, 4, 8 bits with a palette; 24 and
// 32 bits), rows bottom up or, with a negative height, top down.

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
