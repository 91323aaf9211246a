// The readers of .wav headers, .cur cursors and .ico icons, on small files
// built here byte by byte.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toolkit/Codecs.h"
#include "tests/support/ToneWave.h"

using testwave::Put16;
using testwave::Put32;
using Bytes = std::vector<std::uint8_t>;

namespace {

// --- RIFF/WAVE files chunk by chunk.

struct Chunk {
  std::string id;
  Bytes body;
  std::uint32_t declaredSize = 0xFFFFFFFF;  // default: the body's size
};

Bytes Riff(const std::vector<Chunk>& chunks) {
  Bytes v = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const Chunk& c : chunks) {
    v.insert(v.end(), c.id.begin(), c.id.end());
    Put32(v, c.declaredSize != 0xFFFFFFFF ? c.declaredSize : static_cast<std::uint32_t>(c.body.size()));
    v.insert(v.end(), c.body.begin(), c.body.end());
    if (c.body.size() % 2) v.push_back(0);  // pad byte
  }
  std::uint32_t riffSize = static_cast<std::uint32_t>(v.size() - 8);
  for (int i = 0; i < 4; ++i) v[4 + i] = static_cast<std::uint8_t>(riffSize >> (8 * i));
  return v;
}

Chunk Fmt(int rate, int bits, int channels, int format = 1, int blockAlign = -1) {
  Bytes b;
  int align = blockAlign >= 0 ? blockAlign : channels * bits / 8;
  Put16(b, static_cast<std::uint32_t>(format));
  Put16(b, static_cast<std::uint32_t>(channels));
  Put32(b, static_cast<std::uint32_t>(rate));
  Put32(b, static_cast<std::uint32_t>(rate * align));
  Put16(b, static_cast<std::uint32_t>(align));
  Put16(b, static_cast<std::uint32_t>(bits));
  return {"fmt ", b};
}

Chunk Data(std::size_t bytes) { return {"data", Bytes(bytes, 0x80)}; }

TEST(ParseWav, ReadsFormatAndRoundsTheDurationToTheNearestMillisecond) {
  struct Case {
    int rate, bits, channels;
    std::uint32_t frames, ms;
  };
  const Case cases[] = {
      {22050, 16, 1, 4631, 210},   // 210.02
      {11025, 8, 1, 684, 62},      // 62.04
      {22000, 8, 1, 616, 28},      // 28.0
      {48000, 16, 1, 10128, 211},  // 211.0
      {44100, 16, 1, 11775, 267},  // 267.0
      {11025, 8, 1, 12425, 1127},  // 1126.98
      {2000, 8, 1, 1, 1},          // 0.5 rounds up
      {2000, 16, 1, 3, 2},         // 1.5 rounds up
      {44100, 16, 1, 22, 0},       // 0.499
      {1000, 16, 2, 7, 7},         // stereo: four bytes a frame
      {8000, 8, 1, 0, 0},          // an empty sound
  };
  for (const Case& c : cases) {
    Bytes file = Riff({Fmt(c.rate, c.bits, c.channels), Data(c.frames * c.channels * c.bits / 8)});
    WavInfo info;
    ASSERT_TRUE(ParseWav(file.data(), file.size(), info)) << c.rate << " " << c.frames;
    EXPECT_EQ(info.rate, c.rate);
    EXPECT_EQ(info.bits, c.bits);
    EXPECT_EQ(info.channels, c.channels);
    EXPECT_EQ(info.frames, c.frames);
    EXPECT_EQ(info.durationMs, c.ms) << c.rate << " Hz, " << c.frames << " frames";
    EXPECT_EQ(info.dataOffset, 44u);
    EXPECT_EQ(info.dataSize, c.frames * c.channels * c.bits / 8u);
  }
}

TEST(ParseWav, SkipsUnknownChunksIncludingTheirPadByte) {
  // An odd-sized chunk before fmt and a list chunk between fmt and data.
  Bytes file = Riff({{"junk", Bytes(3, 'x')}, Fmt(22050, 16, 1), {"LIST", Bytes(10, 'y')}, Data(200)});
  WavInfo info;
  ASSERT_TRUE(ParseWav(file.data(), file.size(), info));
  EXPECT_EQ(info.frames, 100u);
  EXPECT_EQ(info.dataOffset, 12u + (8 + 4) + (8 + 16) + (8 + 10) + 8);
  EXPECT_EQ(file[info.dataOffset], 0x80);
  // A longer fmt chunk (with an extension size) is fine too.
  Chunk fmt = Fmt(11025, 8, 1);
  fmt.body.insert(fmt.body.end(), {0, 0});
  file = Riff({fmt, Data(11025)});
  ASSERT_TRUE(ParseWav(file.data(), file.size(), info));
  EXPECT_EQ(info.durationMs, 1000u);
}

TEST(ParseWav, ADataChunkCutShortCountsTheWholeFramesPresent) {
  Bytes file = Riff({Fmt(1000, 16, 1), Data(100)});
  file.resize(file.size() - 41);  // 59 bytes of samples left: 29 frames
  WavInfo info;
  ASSERT_TRUE(ParseWav(file.data(), file.size(), info));
  EXPECT_EQ(info.frames, 29u);
  EXPECT_EQ(info.dataSize, 58u);
  EXPECT_EQ(info.durationMs, 29u);
}

TEST(ParseWav, RejectsWhatIsNotAnUncompressedWave) {
  struct Case {
    const char* what;
    Bytes file;
  };
  Bytes notRiff = Riff({Fmt(22050, 16, 1), Data(4)});
  notRiff[0] = 'X';
  Bytes notWave = Riff({Fmt(22050, 16, 1), Data(4)});
  notWave[8] = 'A';
  const Case cases[] = {
      {"not RIFF", notRiff},
      {"not WAVE", notWave},
      {"float samples", Riff({Fmt(22050, 32, 1, 3), Data(8)})},
      {"ADPCM", Riff({Fmt(22050, 4, 1, 2, 256), Data(256)})},
      {"no data chunk", Riff({Fmt(22050, 16, 1)})},
      {"data before fmt", Riff({Data(4), Fmt(22050, 16, 1)})},
      {"no fmt chunk", Riff({Data(4)})},
      {"short fmt chunk", Riff({{"fmt ", Bytes(12, 1)}, Data(4)})},
      {"block align off", Riff({Fmt(22050, 16, 1, 1, 4), Data(8)})},
      {"no channels", Riff({Fmt(22050, 16, 0, 1, 2), Data(8)})},
      {"rate zero", Riff({Fmt(0, 16, 1), Data(8)})},
      {"12-bit", Riff({Fmt(22050, 12, 1, 1, 2), Data(8)})},
      {"header only", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"empty", Bytes{}},
  };
  for (const Case& c : cases) {
    WavInfo info;
    EXPECT_FALSE(ParseWav(c.file.data(), c.file.size(), info)) << c.what;
  }
}

TEST(ParseWav, EveryTruncationIsReadSafely) {
  Bytes full = Riff({{"junk", Bytes(5, 'x')}, Fmt(22050, 16, 1), Data(64)});
  const std::size_t dataStart = full.size() - 64;
  for (std::size_t n = 0; n < full.size(); ++n) {
    Bytes part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    WavInfo info;
    bool ok = ParseWav(part.data(), part.size(), info);
    EXPECT_EQ(ok, n >= dataStart) << n;
    if (ok) { EXPECT_EQ(info.frames, (n - dataStart) / 2) << n; }
  }
}

// --- .cur / .ico files.

// One image of an icon or cursor: what each pixel should come out as.
struct Art {
  int w = 32, h = 32, bpp = 8;
  bool alphaChannel = false;  // 32-bit: the image carries its own alpha
  // The colour of a palette entry, 0x00RRGGBB.
  static std::uint32_t PaletteColour(std::uint32_t i) {
    return ((i * 37u) & 0xFF) << 16 | ((i * 91u + 7) & 0xFF) << 8 | ((255 - i * 13u) & 0xFF);
  }
  int PaletteSize() const { return bpp <= 8 ? 1 << bpp : 0; }
  // Palette index or 0x00RRGGBB; every row differs, so a flip shows.
  std::uint32_t Value(int x, int y) const {
    if (bpp <= 8) return static_cast<std::uint32_t>(x * 3 + y * 5 + y / 3) % PaletteSize();
    return static_cast<std::uint32_t>((x * 8) & 0xFF) << 16 | static_cast<std::uint32_t>((y * 8) & 0xFF) << 8 |
           static_cast<std::uint32_t>((x + y) & 0xFF);
  }
  std::uint32_t Alpha(int x, int y) const { return alphaChannel ? static_cast<std::uint32_t>((x * 40 + y) % 256) : 0; }
  bool Masked(int x, int y) const { return (x + 2 * y) % 7 == 0 || (y == 0 && x < 4); }
  std::uint32_t Expected(int x, int y) const {
    if (Masked(x, y)) return 0;
    std::uint32_t rgb = bpp <= 8 ? PaletteColour(Value(x, y)) : Value(x, y);
    std::uint32_t a = alphaChannel ? Alpha(x, y) : 255;
    return a << 24 | rgb;
  }

  // BITMAPINFOHEADER, palette, colour rows and mask rows, bottom-up.
  Bytes Dib() const {
    Bytes v;
    Put32(v, 40);
    Put32(v, static_cast<std::uint32_t>(w));
    Put32(v, static_cast<std::uint32_t>(2 * h));
    Put16(v, 1);
    Put16(v, static_cast<std::uint32_t>(bpp));
    for (int i = 0; i < 6; ++i) Put32(v, 0);  // BI_RGB, sizes, resolution, colour counts
    for (int i = 0; i < PaletteSize(); ++i) {
      std::uint32_t c = PaletteColour(static_cast<std::uint32_t>(i));
      v.insert(v.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                         static_cast<std::uint8_t>(c >> 16), 0});
    }
    const std::size_t xorStride = (static_cast<std::size_t>(w) * bpp + 31) / 32 * 4;
    const std::size_t andStride = (static_cast<std::size_t>(w) + 31) / 32 * 4;
    for (int y = h - 1; y >= 0; --y) {
      Bytes row(xorStride, 0);
      for (int x = 0; x < w; ++x) {
        std::uint32_t val = Value(x, y);
        if (bpp == 1) {
          row[x / 8] |= static_cast<std::uint8_t>(val << (7 - x % 8));
        } else if (bpp == 4) {
          row[x / 2] |= static_cast<std::uint8_t>(x % 2 ? val : val << 4);
        } else if (bpp == 8) {
          row[x] = static_cast<std::uint8_t>(val);
        } else {
          std::size_t o = static_cast<std::size_t>(x) * (bpp / 8);
          row[o] = static_cast<std::uint8_t>(val);
          row[o + 1] = static_cast<std::uint8_t>(val >> 8);
          row[o + 2] = static_cast<std::uint8_t>(val >> 16);
          if (bpp == 32) row[o + 3] = static_cast<std::uint8_t>(Alpha(x, y));
        }
      }
      v.insert(v.end(), row.begin(), row.end());
    }
    for (int y = h - 1; y >= 0; --y) {
      Bytes row(andStride, 0);
      for (int x = 0; x < w; ++x)
        if (Masked(x, y)) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      v.insert(v.end(), row.begin(), row.end());
    }
    return v;
  }
};

struct Entry {
  int w, h;
  int word1, word2;  // a cursor's hot spot; an icon's planes and bit count
  Bytes image;
};

// An icon directory (type 1) or cursor directory (type 2) and its images.
Bytes IconFile(int type, const std::vector<Entry>& entries) {
  Bytes v;
  Put16(v, 0);
  Put16(v, static_cast<std::uint32_t>(type));
  Put16(v, static_cast<std::uint32_t>(entries.size()));
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const Entry& e : entries) {
    v.push_back(static_cast<std::uint8_t>(e.w));
    v.push_back(static_cast<std::uint8_t>(e.h));
    v.push_back(0);
    v.push_back(0);
    Put16(v, static_cast<std::uint32_t>(e.word1));
    Put16(v, static_cast<std::uint32_t>(e.word2));
    Put32(v, static_cast<std::uint32_t>(e.image.size()));
    Put32(v, offset);
    offset += static_cast<std::uint32_t>(e.image.size());
  }
  for (const Entry& e : entries) v.insert(v.end(), e.image.begin(), e.image.end());
  return v;
}

void ExpectPixels(const CursorImage& img, const Art& art, const std::string& what) {
  ASSERT_EQ(img.width, art.w) << what;
  ASSERT_EQ(img.height, art.h) << what;
  ASSERT_EQ(img.argb.size(), static_cast<std::size_t>(art.w * art.h)) << what;
  int wrong = 0;
  for (int y = 0; y < art.h; ++y) {
    for (int x = 0; x < art.w; ++x) {
      if (img.argb[static_cast<std::size_t>(y * art.w + x)] != art.Expected(x, y) && wrong++ < 5) {
        ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex
                      << img.argb[static_cast<std::size_t>(y * art.w + x)] << ", expected " << art.Expected(x, y);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << what;
}

TEST(DecodeCur, ReadsEveryDepthWithItsMaskAndHotSpot) {
  struct Case {
    Art art;
    int hotX, hotY;
  };
  const Case cases[] = {
      {{32, 32, 8, false}, 7, 1},  // the game's cursors: 256 colours, 32 x 32
      {{32, 32, 8, false}, 0, 0}, {{32, 32, 1, false}, 31, 31},  {{7, 5, 4, false}, 3, 2},  // rows padded to four bytes
      {{5, 3, 24, false}, 4, 0},  {{48, 48, 32, false}, 10, 20},  // no alpha in the image: opaque where unmasked
      {{16, 16, 32, true}, 1, 1},                                 // alpha in the image
  };
  for (const Case& c : cases) {
    std::string what = std::to_string(c.art.bpp) + "-bit " + std::to_string(c.art.w) + "x" + std::to_string(c.art.h);
    Bytes file = IconFile(2, {{c.art.w, c.art.h, c.hotX, c.hotY, c.art.Dib()}});
    CursorImage img;
    ASSERT_TRUE(DecodeCur(file.data(), file.size(), img)) << what;
    EXPECT_EQ(img.hotX, c.hotX) << what;
    EXPECT_EQ(img.hotY, c.hotY) << what;
    ExpectPixels(img, c.art, what);
  }
}

TEST(DecodeCur, TakesTheFirstImageOnly) {
  Art first{32, 32, 8, false}, second{16, 16, 24, false};
  Bytes file = IconFile(2, {{32, 32, 7, 1, first.Dib()}, {16, 16, 2, 2, second.Dib()}});
  CursorImage img;
  ASSERT_TRUE(DecodeCur(file.data(), file.size(), img));
  EXPECT_EQ(img.hotX, 7);
  ExpectPixels(img, first, "first");
}

TEST(DecodeIco, ReadsEverySizeInOrderAndSkipsPngImages) {
  Art a{16, 16, 8, false}, b{32, 32, 8, false}, c{48, 48, 8, false};
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  Bytes file =
      IconFile(1, {{16, 16, 1, 8, a.Dib()}, {0, 0, 1, 32, png}, {32, 32, 1, 8, b.Dib()}, {48, 48, 1, 8, c.Dib()}});
  std::vector<CursorImage> images;
  ASSERT_TRUE(DecodeIco(file.data(), file.size(), images));
  ASSERT_EQ(images.size(), 3u);
  ExpectPixels(images[0], a, "16");
  ExpectPixels(images[1], b, "32");
  ExpectPixels(images[2], c, "48");
  for (const CursorImage& img : images) {
    EXPECT_EQ(img.hotX, 0);  // an icon's planes and bit count are no hot spot
    EXPECT_EQ(img.hotY, 0);
  }
}

TEST(DecodeCurAndIco, RejectBrokenFiles) {
  Art art{32, 32, 8, false};
  Bytes cur = IconFile(2, {{32, 32, 7, 1, art.Dib()}});
  Bytes ico = IconFile(1, {{32, 32, 1, 8, art.Dib()}});
  auto patched = [](Bytes v, std::size_t at, std::uint8_t value) {
    v[at] = value;
    return v;
  };
  const std::size_t dib = 6 + 16;  // where the one image starts
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0};
  struct Case {
    const char* what;
    Bytes file;
    bool isCursor;
  };
  const Case cases[] = {
      {"icon read as cursor", ico, true},
      {"cursor read as icon", cur, false},
      {"no images", IconFile(2, {}), true},
      {"reserved word set", patched(cur, 0, 1), true},
      {"image offset past the end", patched(cur, 6 + 15, 0x40), true},
      {"image size past the end", patched(cur, 6 + 11, 0x40), true},
      {"compressed DIB", patched(cur, dib + 16, 1), true},
      {"2-bit DIB", patched(cur, dib + 14, 2), true},
      {"zero width", patched(patched(cur, dib + 4, 0), dib + 5, 0), true},
      {"width over 256", patched(cur, dib + 5, 2), true},
      {"header size past the image", patched(cur, dib + 1, 0x40), true},
      {"PNG cursor", IconFile(2, {{32, 32, 0, 0, png}}), true},
      {"only a PNG icon", IconFile(1, {{32, 32, 1, 32, png}}), false},
      {"empty", Bytes{}, true},
  };
  for (const Case& c : cases) {
    if (c.isCursor) {
      CursorImage img;
      EXPECT_FALSE(DecodeCur(c.file.data(), c.file.size(), img)) << c.what;
    } else {
      std::vector<CursorImage> images;
      EXPECT_FALSE(DecodeIco(c.file.data(), c.file.size(), images)) << c.what;
    }
  }
}

TEST(DecodeCurAndIco, EveryTruncationIsRejectedSafely) {
  Art art{7, 5, 4, false};
  Bytes cur = IconFile(2, {{7, 5, 3, 2, art.Dib()}});
  Bytes ico = IconFile(1, {{7, 5, 1, 4, art.Dib()}});
  for (std::size_t n = 0; n < cur.size(); ++n) {
    Bytes part(cur.begin(), cur.begin() + static_cast<std::ptrdiff_t>(n));
    CursorImage img;
    EXPECT_FALSE(DecodeCur(part.data(), part.size(), img)) << n;
    Bytes ipart(ico.begin(), ico.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<CursorImage> images;
    EXPECT_FALSE(DecodeIco(ipart.data(), ipart.size(), images)) << n;
  }
}

}  // namespace
