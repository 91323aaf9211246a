#include "formats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "raster.h"

namespace art {

namespace {

// Lowest byte first, as BMP, WAV and icon files want it: 0x1234 becomes 34 12. PNG needs the
// opposite order and uses Put32BE.
void Put16(std::vector<std::uint8_t>& b, unsigned v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
void Put32BE(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(std::uint8_t(v >> (8 * i)));
}
// Overwrites four bytes that must already exist; it doesn't grow the vector.
void Patch32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

// Red is the lowest byte: 0x336699 has red 153, green 102 and blue 51.
int R(std::uint32_t c) { return int(c & 0xFF); }
int G(std::uint32_t c) { return int((c >> 8) & 0xFF); }
int B(std::uint32_t c) { return int((c >> 16) & 0xFF); }

// Colour distance with the eye's weights.
long Dist(int r1, int g1, int b1, int r2, int g2, int b2) {
  // Squared and without a root, which is enough for comparing. The largest value, 9 * 255 * 255 =
  // 585225, fits a 32-bit long.
  long dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// A distinct colour and the number of pixels that have it.
struct Entry {
  std::uint32_t c;
  double n;
};

// A group of colours that is to become one palette entry. sse is its weighted squared error, and
// axis the channel that contributes most to it, along which it would be split. Both are valid only
// after Measure, which must follow any change of e.
struct Box {
  std::vector<Entry> e;
  double sse = 0;
  int axis = 0;
};

void Measure(Box& box) {
  double n = 0, s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
  for (const Entry& e : box.e) {
    int ch[3] = {R(e.c), G(e.c), B(e.c)};
    n += e.n;
    for (int k = 0; k < 3; ++k) {
      s[k] += e.n * ch[k];
      q[k] += e.n * ch[k] * ch[k];
    }
  }
  const double w[3] = {3, 4, 2};
  box.sse = 0;
  double best = -1;
  for (int k = 0; k < 3; ++k) {
    // Sum of squared deviations from the mean, without a second pass: one pixel each of 10 and 20
    // gives 500 - 30 * 30 / 2 = 50. The box must not be empty, or n is zero.
    double var = q[k] - s[k] * s[k] / n;
    box.sse += w[k] * var;
    if (w[k] * var > best) {
      best = w[k] * var;
      box.axis = k;
    }
  }
  // Rounding can leave a tiny error for a single colour. Zero keeps ChoosePalette from trying to
  // split it.
  if (box.e.size() < 2) box.sse = 0;
}

// Weighted by pixel counts, so frequent colours pull harder. The list must not be empty.
std::uint32_t Mean(const std::vector<Entry>& e) {
  double n = 0, s[3] = {0, 0, 0};
  for (const Entry& x : e) {
    n += x.n;
    s[0] += x.n * R(x.c);
    s[1] += x.n * G(x.c);
    s[2] += x.n * B(x.c);
  }
  return ToColor({float(s[0] / n), float(s[1] / n), float(s[2] / n)});
}

}  // namespace

// Entries before first are skipped, which lets callers reserve entry 0. Among equally near entries
// the lowest index wins; if there is none to search, first itself comes back.
int Nearest(const std::vector<std::uint32_t>& pal, std::uint32_t c, int first) {
  int best = first;
  long bd = -1;
  for (int i = first; i < int(pal.size()); ++i) {
    long d = Dist(R(c), G(c), B(c), R(pal[i]), G(pal[i]), B(pal[i]));
    if (bd < 0 || d < bd) {
      bd = d;
      best = i;
    }
  }
  return best;
}

// Median cut followed by refinement. The result is sorted, has no duplicates and holds at most
// count entries, often fewer; no colours give an empty palette.
std::vector<std::uint32_t> ChoosePalette(const std::vector<std::uint32_t>& colours, int count) {
  std::map<std::uint32_t, double> hist;
  for (std::uint32_t c : colours) hist[c] += 1;
  std::vector<std::uint32_t> pal;
  // Few enough colours are kept exactly, without any averaging.
  if (int(hist.size()) <= count) {
    for (auto& [c, n] : hist) pal.push_back(c);
    return pal;
  }
  std::vector<Box> boxes(1);
  for (auto& [c, n] : hist) boxes[0].e.push_back({c, n});
  Measure(boxes[0]);
  while (int(boxes.size()) < count) {
    std::size_t pick = 0;
    // The box with the largest error is split next, not the one with the most pixels, so a small
    // group of very different colours can get its own entry.
    for (std::size_t i = 1; i < boxes.size(); ++i)
      if (boxes[i].sse > boxes[pick].sse) pick = i;
    if (boxes[pick].sse <= 0) break;
    Box& b = boxes[pick];
    int axis = b.axis;
    // A stable sort keeps the order of equal channel values defined, so the same input gives the
    // same palette everywhere.
    std::stable_sort(b.e.begin(), b.e.end(), [axis](const Entry& x, const Entry& y) {
      int cx = axis == 0 ? R(x.c) : axis == 1 ? G(x.c) : B(x.c);
      int cy = axis == 0 ? R(y.c) : axis == 1 ? G(y.c) : B(y.c);
      return cx < cy;
    });
    double total = 0;
    for (const Entry& e : b.e) total += e.n;
    double run = 0;
    // Cuts where half of the pixels are reached, yet leaves at least one colour on each side.
    // Counts 5, 1, 1, 1 cut after the first colour; 1, 1, 6 cut after the second, although half
    // isn't reached there.
    std::size_t cut = 1;
    for (std::size_t i = 0; i + 1 < b.e.size(); ++i) {
      run += b.e[i].n;
      cut = i + 1;
      if (run >= total / 2) break;
    }
    Box other;
    other.e.assign(b.e.begin() + long(cut), b.e.end());
    b.e.resize(cut);
    Measure(b);
    Measure(other);
    // Must stay the last step: growing the vector can move the boxes and leave b dangling.
    boxes.push_back(std::move(other));
  }
  for (const Box& b : boxes) pal.push_back(Mean(b.e));
  // A few rounds of refinement: every colour to its nearest entry, every
  // entry to the mean of its colours.
  for (int round = 0; round < 4; ++round) {
    std::vector<std::vector<Entry>> groups(pal.size());
    for (auto& [c, n] : hist) groups[std::size_t(Nearest(pal, c))].push_back({c, n});
    // An entry that attracted no colour stays as it is, since Mean would divide by zero.
    for (std::size_t i = 0; i < pal.size(); ++i)
      if (!groups[i].empty()) pal[i] = Mean(groups[i]);
  }
  // Refined entries can meet at the same colour. unique removes only neighbours, so the sort has
  // to come first.
  std::sort(pal.begin(), pal.end());
  pal.erase(std::unique(pal.begin(), pal.end()), pal.end());
  return pal;
}

// Gives an 8-bit picture its palette and indices and rewrites its pixels to match; pictures of
// other depths are left alone.
void Reduce(Picture& p) {
  if (p.depth != 8) return;
  const bool keyed = p.rule != KeyRule::None;
  std::vector<std::uint32_t> shown;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (p.Visible(x, y)) shown.push_back(p.At(x, y));
  std::vector<std::uint32_t> pal;
  // The key colour takes entry 0, and chosen gets one entry less, so the total still fits a
  // one-byte index.
  if (keyed) pal.push_back(p.key);
  std::vector<std::uint32_t> chosen = ChoosePalette(shown, keyed ? 255 : 256);
  // A visible colour must not equal the key, or it would turn see-through. Flipping the lowest bit
  // of blue moves it by one step: 0xFFFFFF becomes 0xFEFFFF.
  for (std::uint32_t c : chosen) pal.push_back(c == p.key && keyed ? (c ^ 0x010000) : c);
  const int first = keyed ? 1 : 0;

  // Hidden pixels are skipped below and keep index 0, which is the key colour in a keyed picture.
  p.index.assign(std::size_t(p.w) * p.h, 0);
  // Saves searching the palette again for a colour already met.
  std::map<std::uint32_t, int> cache;
  auto nearest = [&](std::uint32_t c) {
    auto it = cache.find(c);
    if (it != cache.end()) return it->second;
    int i = Nearest(pal, c, first);
    cache[c] = i;
    return i;
  };
  if (!p.dither) {
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        if (p.Visible(x, y)) p.index[std::size_t(y) * p.w + x] = std::uint8_t(nearest(p.At(x, y)));
  } else {
    // Floyd-Steinberg in serpentine order, confined to the visible pixels;
    // 3/4 of the error is passed on, enough to hide bands, little noise.
    std::vector<V3> work(std::size_t(p.w) * p.h);
    // Working copy in floating point, which collects the error passed on from earlier pixels.
    for (std::size_t i = 0; i < work.size(); ++i) work[i] = FromColor(p.px[i]);
    for (int y = 0; y < p.h; ++y) {
      bool ltr = (y % 2) == 0;
      for (int k = 0; k < p.w; ++k) {
        int x = ltr ? k : p.w - 1 - k;
        if (!p.Visible(x, y)) continue;
        V3 want = work[std::size_t(y) * p.w + x];
        int i = nearest(ToColor(want));
        p.index[std::size_t(y) * p.w + x] = std::uint8_t(i);
        V3 err = (want - FromColor(pal[std::size_t(i)])) * 0.75f;
        auto spread = [&](int dx, int dy, float f) {
          // On rows that run right to left the offsets are mirrored, so the error still goes to
          // pixels not yet visited.
          int nx = ltr ? x + dx : x - dx, ny = y + dy;
          // A share aimed outside the picture or at a hidden pixel is dropped. ny can't be
          // negative, as dy is 0 or 1.
          if (nx < 0 || ny >= p.h || nx >= p.w || !p.Visible(nx, ny)) return;
          work[std::size_t(ny) * p.w + nx] = work[std::size_t(ny) * p.w + nx] + err * f;
        };
        // The shares add up to 16/16 of the reduced error: an error of 16 passes on 12, split into
        // 5.25, 2.25, 3.75 and 0.75.
        spread(1, 0, 7 / 16.f);
        spread(-1, 1, 3 / 16.f);
        spread(0, 1, 5 / 16.f);
        spread(1, 1, 1 / 16.f);
      }
    }
  }
  // Makes px agree with the indices, so whoever reads the pixels later sees the colours that get
  // encoded.
  for (std::size_t i = 0; i < p.px.size(); ++i) p.px[i] = pal[p.index[i]];
  p.palette = pal;
}

std::vector<std::uint8_t> EncodeBmp(const Picture& p) {
  const int bpp = p.depth;
  // Rows are padded to a multiple of four bytes: 33 pixels of 24 bits take 99 bytes and become
  // 100.
  const std::uint32_t rowBytes = ((std::uint32_t(p.w) * bpp / 8) + 3) & ~3u;
  const std::uint32_t paletteBytes = bpp == 8 ? 256 * 4 : 0;
  // Pixels start at byte 54, or at 1078 behind a palette. The palette is written with 256 entries
  // even if fewer are used, so this offset doesn't vary.
  const std::uint32_t dataOffset = 14 + 40 + paletteBytes;
  const std::uint32_t imageBytes = rowBytes * std::uint32_t(p.h);
  std::vector<std::uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, dataOffset + imageBytes);
  Put32(b, 0);
  Put32(b, dataOffset);
  Put32(b, 40);
  Put32(b, std::uint32_t(p.w));
  Put32(b, std::uint32_t(p.h));  // positive: bottom-up rows
  Put16(b, 1);
  Put16(b, unsigned(bpp));
  Put32(b, 0);  // BI_RGB
  Put32(b, imageBytes);
  Put32(b, 2835);
  Put32(b, 2835);
  Put32(b, bpp == 8 ? 256 : 0);
  Put32(b, 0);
  if (bpp == 8) {
    if (p.palette.empty() || p.index.empty()) throw std::runtime_error(p.name + ": not reduced");
    for (int i = 0; i < 256; ++i) {
      std::uint32_t c = i < int(p.palette.size()) ? p.palette[std::size_t(i)] : 0;
      b.push_back(std::uint8_t(B(c)));
      b.push_back(std::uint8_t(G(c)));
      b.push_back(std::uint8_t(R(c)));
      b.push_back(0);
    }
  }
  // The last row goes first, to match the positive height in the header.
  for (int y = p.h - 1; y >= 0; --y) {
    std::size_t start = b.size();
    for (int x = 0; x < p.w; ++x) {
      if (bpp == 8) {
        b.push_back(p.index[std::size_t(y) * p.w + x]);
      } else {
        std::uint32_t c = p.At(x, y);
        b.push_back(std::uint8_t(B(c)));
        b.push_back(std::uint8_t(G(c)));
        b.push_back(std::uint8_t(R(c)));
      }
    }
    while (b.size() - start < rowBytes) b.push_back(0);
  }
  return b;
}

std::vector<std::uint8_t> EncodeWav(int rate, int bits, const std::vector<float>& s, std::uint64_t seed) {
  Rng rng(seed);
  const std::uint32_t bytesPerSample = std::uint32_t(bits / 8);
  // Counts the samples without the padding byte that may follow them.
  const std::uint32_t dataBytes = std::uint32_t(s.size()) * bytesPerSample;
  std::vector<std::uint8_t> b;
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  Put32(b, 0);  // patched below
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, std::uint32_t(rate));
  Put32(b, std::uint32_t(rate) * bytesPerSample);
  Put16(b, bytesPerSample);
  Put16(b, unsigned(bits));
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, dataBytes);
  const double full = bits == 16 ? 32767.0 : 127.0;
  for (float v : s) {
    // Triangular dither of one step hides the quantisation's distortion.
    double d = (rng.Uniform() - rng.Uniform());
    double q = std::floor(double(v) * full + d + 0.5);
    // Comes after the dither, which can push a full-scale sample to 32768, one more than 16 bits
    // can hold.
    q = std::clamp(q, -full, full);
    if (bits == 16) {
      Put16(b, unsigned(std::int16_t(q)) & 0xFFFF);
    } else {
      // 8-bit WAV samples are unsigned with silence at 128, so -127 to 127 becomes 1 to 255.
      b.push_back(std::uint8_t(int(q) + 128));
    }
  }
  if (dataBytes % 2) b.push_back(bits == 8 ? 128 : 0);  // chunks are padded to even length
  // The RIFF length leaves out its own eight header bytes but includes the padding byte, so it is
  // known only now.
  Patch32(b, 4, std::uint32_t(b.size() - 8));
  return b;
}

// Builds the images first, because the directory in front of them needs their sizes and offsets.
std::vector<std::uint8_t> EncodeCursorOrIcon(bool cursor, const std::vector<IconImage>& images) {
  std::vector<std::vector<std::uint8_t>> blobs;
  for (const IconImage& im : images) {
    std::vector<std::uint32_t> shown;
    for (std::size_t i = 0; i < im.px.size(); ++i)
      if (im.visible[i]) shown.push_back(im.px[i]);
    // Entry 0 is black: under a set mask bit it leaves the screen as it is.
    std::vector<std::uint32_t> pal{0};
    for (std::uint32_t c : ChoosePalette(shown, 255)) pal.push_back(c);
    pal.resize(256, 0);
    std::vector<std::uint8_t> b;
    Put32(b, 40);
    Put32(b, std::uint32_t(im.w));
    // The height counts the colour rows and the mask rows together, hence twice the image's.
    Put32(b, std::uint32_t(im.h * 2));
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 0);
    const std::uint32_t xorRow = (std::uint32_t(im.w) + 3) & ~3u;
    // The mask has one bit per pixel, padded to four bytes: 48 pixels need 8 bytes per row, 16
    // need 4.
    const std::uint32_t andRow = ((std::uint32_t(im.w) + 31) / 32) * 4;
    Put32(b, (xorRow + andRow) * std::uint32_t(im.h));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 256);
    Put32(b, 0);
    for (std::uint32_t c : pal) {
      b.push_back(std::uint8_t(B(c)));
      b.push_back(std::uint8_t(G(c)));
      b.push_back(std::uint8_t(R(c)));
      b.push_back(0);
    }
    for (int y = im.h - 1; y >= 0; --y) {
      std::size_t start = b.size();
      for (int x = 0; x < im.w; ++x) {
        std::size_t i = std::size_t(y) * im.w + x;
        // The search starts at 1, so entry 0 stays with the hidden pixels.
        b.push_back(im.visible[i] ? std::uint8_t(Nearest(pal, im.px[i], 1)) : 0);
      }
      while (b.size() - start < xorRow) b.push_back(0);
    }
    for (int y = im.h - 1; y >= 0; --y) {
      // A set bit marks a see-through pixel, the leftmost pixel being the highest bit: x = 10 sets
      // 0x20 in byte 1.
      std::vector<std::uint8_t> row(andRow, 0);
      for (int x = 0; x < im.w; ++x)
        if (!im.visible[std::size_t(y) * im.w + x]) row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
      b.insert(b.end(), row.begin(), row.end());
    }
    blobs.push_back(std::move(b));
  }
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, cursor ? 2 : 1);
  Put16(out, unsigned(images.size()));
  // The first image follows the 6-byte header and the 16-byte directory entries: with three images
  // at byte 54.
  std::uint32_t offset = 6 + 16 * std::uint32_t(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    const IconImage& im = images[i];
    // The size field is one byte, in which 0 stands for 256.
    out.push_back(std::uint8_t(im.w >= 256 ? 0 : im.w));
    out.push_back(std::uint8_t(im.h >= 256 ? 0 : im.h));
    out.push_back(0);  // 256 colours
    out.push_back(0);
    // The same two fields hold the hot spot in a cursor, but the colour planes and bits per pixel
    // in an icon.
    Put16(out, cursor ? unsigned(im.hotX) : 1);
    Put16(out, cursor ? unsigned(im.hotY) : 8);
    Put32(out, std::uint32_t(blobs[i].size()));
    Put32(out, offset);
    offset += std::uint32_t(blobs[i].size());
  }
  for (auto& b : blobs) out.insert(out.end(), b.begin(), b.end());
  return out;
}

// --- PNG: filtered rows, deflated with fixed Huffman codes and a greedy
// LZ77 search.
namespace {

// Table-driven CRC as PNG uses it. The result of an earlier call can be passed as crc to continue
// over more data.
std::uint32_t Crc32(const std::uint8_t* d, std::size_t n, std::uint32_t crc = 0) {
  static std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ d[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Packs bits into bytes starting at the lowest bit, as deflate demands. acc_ holds the unfinished
// byte and fill_ the number of its bits in use, always below 8 between calls.
class BitWriter {
 public:
  void Bits(std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
      acc_ |= ((v >> i) & 1u) << fill_;
      if (++fill_ == 8) Flush();
    }
  }
  // Huffman codes go most significant bit first.
  void Code(std::uint32_t code, int n) {
    for (int i = n - 1; i >= 0; --i) Bits((code >> i) & 1u, 1);
  }
  // Pads the last byte with zero bits and moves the buffer out, so it ends the writer's use.
  std::vector<std::uint8_t> Finish() {
    if (fill_) Flush();
    return std::move(out_);
  }

 private:
  void Flush() {
    out_.push_back(std::uint8_t(acc_));
    acc_ = 0;
    fill_ = 0;
  }
  std::vector<std::uint8_t> out_;
  std::uint32_t acc_ = 0;
  int fill_ = 0;
};

// Writes a symbol of deflate's fixed code. Besides bytes, 65 being 0x71 in 8 bits, it takes 256 as
// the end of the block and higher values for match lengths.
void Literal(BitWriter& w, int v) {
  if (v < 144) w.Code(std::uint32_t(0x30 + v), 8);
  else if (v < 256) w.Code(std::uint32_t(0x190 + v - 144), 9);
  else if (v < 280) w.Code(std::uint32_t(v - 256), 7);
  else w.Code(std::uint32_t(0xC0 + v - 280), 8);
}

const int kLenBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                          31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const int kLenExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const int kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                           193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const int kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Picks the largest base that fits and writes the rest as extra bits. Length 20 is symbol 269 with
// 1 in two bits; distance 100 is code 13 with 3 in five bits. The length must be 3 to 258 and the
// distance 1 to 32768.
void Match(BitWriter& w, int len, int dist) {
  int li = 28;
  while (kLenBase[li] > len) --li;
  Literal(w, 257 + li);
  w.Bits(std::uint32_t(len - kLenBase[li]), kLenExtra[li]);
  int di = 29;
  while (kDistBase[di] > dist) --di;
  w.Code(std::uint32_t(di), 5);
  w.Bits(std::uint32_t(dist - kDistBase[di]), kDistExtra[di]);
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& in) {
  BitWriter w;
  w.Bits(1, 1);  // last block
  w.Bits(1, 2);  // fixed codes
  const int kWindow = 32768, kHash = 1 << 15, kChain = 96;
  std::vector<int> head(kHash, -1), prev(in.size(), -1);
  auto hash = [&](std::size_t i) {
    return int(((std::uint32_t(in[i]) << 10) ^ (std::uint32_t(in[i + 1]) << 5) ^ in[i + 2]) & (kHash - 1));
  };
  auto insert = [&](std::size_t i) {
    if (i + 2 >= in.size()) return;
    int h = hash(i);
    prev[i] = head[std::size_t(h)];
    head[std::size_t(h)] = int(i);
  };
  std::size_t i = 0;
  while (i < in.size()) {
    int bestLen = 0, bestDist = 0;
    if (i + 2 < in.size()) {
      int cand = head[std::size_t(hash(i))];
      for (int chain = 0; cand >= 0 && chain < kChain; ++chain) {
        int dist = int(i) - cand;
        if (dist > kWindow) break;
        int len = 0;
        while (len < 258 && i + std::size_t(len) < in.size() && in[std::size_t(cand + len)] == in[i + std::size_t(len)])
          ++len;
        if (len > bestLen) {
          bestLen = len;
          bestDist = dist;
          if (len == 258) break;
        }
        cand = prev[std::size_t(cand)];
      }
    }
    if (bestLen >= 3) {
      Match(w, bestLen, bestDist);
      for (int k = 0; k < bestLen; ++k) insert(i + std::size_t(k));
      i += std::size_t(bestLen);
    } else {
      Literal(w, in[i]);
      insert(i);
      ++i;
    }
  }
  Literal(w, 256);
  return w.Finish();
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  Put32BE(out, std::uint32_t(data.size()));
  // The checksum covers type and data but not the length, so it starts here.
  std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32BE(out, Crc32(out.data() + start, out.size() - start));
}

int Paeth(int a, int b, int c) {
  // Chooses the neighbour closest to a + b - c, preferring a, then b, on a tie. For 10, 20, 10 the
  // estimate is 20, so b is returned.
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int w, int h, const std::vector<std::uint32_t>& rgba) {
  const std::size_t stride = std::size_t(w) * 4;
  std::vector<std::uint8_t> raw(stride * h);
  for (std::size_t i = 0; i < rgba.size(); ++i)
    for (int k = 0; k < 4; ++k) raw[i * 4 + k] = std::uint8_t(rgba[i] >> (8 * k));
  std::vector<std::uint8_t> filtered;
  std::vector<std::uint8_t> zero(stride, 0);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* cur = &raw[stride * y];
    // The first row has none above it, and the filters then count zeros there.
    const std::uint8_t* up = y ? &raw[stride * (y - 1)] : zero.data();
    std::vector<std::uint8_t> best;
    long bestScore = -1;
    // Tries the five PNG filters on the row and keeps the one with the smallest sum of
    // differences, a cheap guess at what compresses best. The filter's number leads the row.
    for (int f = 0; f < 5; ++f) {
      std::vector<std::uint8_t> row(stride + 1);
      row[0] = std::uint8_t(f);
      long score = 0;
      for (std::size_t x = 0; x < stride; ++x) {
        // Left neighbours are four bytes back, which is the same channel of the previous pixel.
        int a = x >= 4 ? cur[x - 4] : 0, b = up[x], c = x >= 4 ? up[x - 4] : 0;
        int pred = f == 0 ? 0 : f == 1 ? a : f == 2 ? b : f == 3 ? (a + b) / 2 : Paeth(a, b, c);
        std::uint8_t v = std::uint8_t(cur[x] - pred);
        row[x + 1] = v;
        // Differences wrap at 256, so large bytes count as small negative steps: 255 scores 1.
        score += v < 128 ? v : 256 - v;
      }
      if (bestScore < 0 || score < bestScore) {
        bestScore = score;
        best = std::move(row);
      }
    }
    filtered.insert(filtered.end(), best.begin(), best.end());
  }
  std::vector<std::uint8_t> z{0x78, 0x01};
  std::vector<std::uint8_t> d = Deflate(filtered);
  z.insert(z.end(), d.begin(), d.end());
  // Adler-32 of the filtered bytes before compression, which closes the zlib stream.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : filtered) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Put32BE(z, (b << 16) | a);

  std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  Put32BE(ihdr, std::uint32_t(w));
  Put32BE(ihdr, std::uint32_t(h));
  // Eight bits per channel, colour with alpha, standard compression and filtering, no interlacing.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  return out;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream o(path, std::ios::binary);
  o.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // A failed open makes the write fail as well, so both cases end in this exception.
  if (!o) throw std::runtime_error("cannot write " + path);
}

}  // namespace art
