// The pictures, cursors, icons and waves the program carries, read back
// through the resource lookup the game uses: the names, sizes, depths and
// key colours the game relies on, the shapes of the field pictures that
// decide which field a press hits, the frames of the picture buttons, the
// hot spots, and the formats and lengths of the sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "toolkit/Codecs.h"
#include "backends/sdl/TtfFonts.h"
#include "toolkit/Graphics.h"
#include "toolkit/Resources.h"

namespace {

constexpr TColor kOrange = 0x0066FF;  // the colour around every field
constexpr TColor kNoKey = clInvalid;

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A picture as the game loads it.
struct Pic {
  int w = 0, h = 0;
  std::vector<TColor> px;
  TColor At(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
  TColor BottomLeft() const { return At(0, h - 1); }
};

Pic FromBitmap(const TBitmap& b) {
  Pic p;
  p.w = b.Width();
  p.h = b.Height();
  p.px.assign(b.Data(), b.Data() + static_cast<std::size_t>(p.w) * p.h);
  return p;
}

// Bitmaps are asked for in lower case, as the game does.
Pic Bitmap(const std::string& name) {
  TBitmap b;
  b.LoadFromResourceName(Lower(name));
  return FromBitmap(b);
}

Pic Layout(const std::string& name) {
  TBitmap b;
  b.LoadFromResource(std::string(RT_FORM), Lower(name));
  return FromBitmap(b);
}

int Channel(TColor c, int k) { return static_cast<int>((c >> (8 * k)) & 0xFF); }

// The bit count stored in a .bmp file's header.
int BmpBits(std::string_view type, const std::string& name) {
  auto r = FindResource(type, name);
  if (!r || r->size < 30) return -1;
  return r->data[28] | (r->data[29] << 8);
}

// Edge pixels so close to the key colour that they can only be blends
// with it: drawn transparent, they would show as a fringe.
int CountNearKey(const Pic& p, TColor key) {
  auto isKey = [&](int x, int y) { return x >= 0 && y >= 0 && x < p.w && y < p.h && p.At(x, y) == key; };
  int n = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      TColor c = p.At(x, y);
      if (c == key || !(isKey(x - 1, y) || isKey(x + 1, y) || isKey(x, y - 1) || isKey(x, y + 1))) continue;
      bool near = true;
      for (int k = 0; k < 3; ++k) near = near && std::abs(Channel(c, k) - Channel(key, k)) <= 32;
      n += near;
    }
  return n;
}

// Key-colour pixels not connected to the picture's border through other
// key-colour pixels.
int EnclosedKeyPixels(const Pic& p, TColor key) {
  std::vector<char> seen(p.px.size(), 0);
  std::vector<std::pair<int, int>> stack;
  for (int x = 0; x < p.w; ++x) stack.insert(stack.end(), {{x, 0}, {x, p.h - 1}});
  for (int y = 0; y < p.h; ++y) stack.insert(stack.end(), {{0, y}, {p.w - 1, y}});
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    if (x < 0 || y < 0 || x >= p.w || y >= p.h) continue;
    std::size_t i = static_cast<std::size_t>(y) * p.w + x;
    if (seen[i] || p.px[i] != key) continue;
    seen[i] = 1;
    stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
  }
  int n = 0;
  for (std::size_t i = 0; i < p.px.size(); ++i) n += p.px[i] == key && !seen[i];
  return n;
}

class Catalogue : public ::testing::Test {
 protected:
  // Other tests install tables of their own; these read the program's.
  void SetUp() override { RegisterEmbeddedResources(); }
};

// Also in tools/artgen/check.cpp, on purpose: this test checks the committed files, not the generator.
struct BitmapCase {
  const char* name;
  int w, h, bits;
  TColor key;  // the bottom-left pixel; kNoKey for pictures drawn opaque
};

const BitmapCase kBitmaps[] = {
    {"SIM", 270, 268, 24, clWhite},  {"SID", 270, 268, 8, clWhite},   {"SIX", 270, 268, 8, clWhite},
    {"SIG", 270, 268, 8, clWhite},   {"GRN", 113, 112, 24, kOrange},  {"RT1", 113, 112, 24, kOrange},
    {"GL1", 114, 114, 24, kOrange},  {"BL1", 114, 113, 24, kOrange},  {"BRAUN", 76, 77, 24, kOrange},
    {"GRNG", 114, 114, 24, kOrange}, {"RT2", 114, 114, 24, kOrange},  {"GL2", 114, 114, 24, kOrange},
    {"BL2", 114, 114, 24, kOrange},  {"BRAUNG", 76, 77, 24, kOrange}, {"ZLL", 70, 70, 8, kNoKey},
    {"LTP", 91, 90, 24, kNoKey},     {"HIG", 80, 80, 8, kNoKey},      {"PUNKT", 7, 7, 24, 0x00FF00},
    {"SCHO", 43, 33, 24, kOrange},   {"MITT", 43, 33, 24, kOrange},   {"SCHU", 43, 33, 24, kOrange},
    {"LS2", 33, 32, 24, 0x00FF00},   {"LSP", 33, 32, 24, 0x00FF00},   {"NOT", 33, 33, 24, 0x336699},
    {"NO2", 33, 33, 24, 0x336699},   {"HND", 33, 33, 24, 0x00FF00},   {"HN2", 33, 33, 24, 0x1BFF1B},
    {"WCK", 30, 33, 24, 0x00FF00},   {"WCKG", 30, 33, 24, 0x00FF00},  {"ZL4", 33, 33, 24, 0x336699},
    {"ZL5", 33, 33, 24, 0x336699},   {"UHR", 33, 33, 24, 0x00FFFF},   {"UH2", 33, 33, 24, 0x00FFFF},
    {"UH3", 33, 33, 24, 0x00FFFF},   {"SYMF", 33, 33, 24, 0x336699},  {"SYMG", 33, 33, 24, 0x336699},
    {"SYM5", 33, 33, 24, 0x336699},
};

// The three pictures of single components stored with the window layout.
const BitmapCase kLayoutPictures[] = {
    {"KREIS", 78, 79, 24, kOrange},
    {"SCHILD", 42, 42, 24, clWhite},
    {"PFL", 13, 14, 24, 0x336699},
};

void ExpectPicture(const Pic& p, std::string_view type, const BitmapCase& c) {
  SCOPED_TRACE(c.name);
  ASSERT_EQ(p.w, c.w);
  ASSERT_EQ(p.h, c.h);
  EXPECT_EQ(BmpBits(type, c.name), c.bits);
  if (c.key == kNoKey) return;
  EXPECT_EQ(p.BottomLeft(), c.key);
  EXPECT_EQ(CountNearKey(p, c.key), 0) << "pixels blended with the key colour";
  int shown = 0;
  for (TColor px : p.px) shown += px != c.key;
  EXPECT_GT(shown, p.w * p.h / 8) << "hardly anything visible";
}

TEST_F(Catalogue, BitmapsHaveTheirSizeDepthAndKeyColour) {
  for (const BitmapCase& c : kBitmaps) ExpectPicture(Bitmap(c.name), RT_BITMAP, c);
}

TEST_F(Catalogue, LayoutPicturesHaveTheirSizeAndKeyColour) {
  for (const BitmapCase& c : kLayoutPictures) ExpectPicture(Layout(c.name), RT_FORM, c);
}

// Where the field pictures lie on the board, with both skins' names.
struct FieldCase {
  const char* colour;
  const char* numbers;
  int x, y;
};
const FieldCase kFields[] = {
    {"GRN", "GRNG", 19, 16},  {"RT1", "RT2", 140, 17},     {"GL1", "GL2", 18, 138},
    {"BL1", "BL2", 140, 138}, {"BRAUN", "BRAUNG", 99, 95},
};

// A press hits a field where its picture is not orange; so the orange
// must surround the field without holes.
TEST_F(Catalogue, FieldPicturesAreFieldsInOrange) {
  for (const FieldCase& f : kFields) {
    for (const char* name : {f.colour, f.numbers}) {
      SCOPED_TRACE(name);
      Pic p = Bitmap(name);
      ASSERT_GT(p.w, 0);
      EXPECT_EQ(p.BottomLeft(), kOrange);
      EXPECT_EQ(EnclosedKeyPixels(p, kOrange), 0) << "orange holes inside the field";
      EXPECT_EQ(CountNearKey(p, kOrange), 0) << "orange blended into the field's edge";
      int inside = 0;
      for (TColor c : p.px) inside += c != kOrange;
      EXPECT_GT(inside, p.w * p.h / 3);
    }
  }
}

// Drawn over the board at their places, the fields stay on the board and
// never overlap, so no point is in two fields; the sphere covers the whole
// centre disc.
TEST_F(Catalogue, FieldsLieOnTheBoardApart) {
  for (bool numbers : {false, true}) {
    SCOPED_TRACE(numbers ? "numbers" : "colours");
    Pic board = Bitmap(numbers ? "SIX" : "SIM");
    ASSERT_EQ(board.w, 270);
    std::vector<int> owner(board.px.size(), -1);
    for (int f = 0; f < 5; ++f) {
      Pic p = Bitmap(numbers ? kFields[f].numbers : kFields[f].colour);
      int offBoard = 0, shared = 0;
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
          if (p.At(x, y) == kOrange) continue;
          int bx = kFields[f].x + x, by = kFields[f].y + y;
          if (bx >= board.w || by >= board.h || board.At(bx, by) == clWhite) {
            ++offBoard;
            continue;
          }
          int& o = owner[static_cast<std::size_t>(by) * board.w + bx];
          if (o >= 0) ++shared;
          o = f;
        }
      EXPECT_EQ(offBoard, 0) << "field " << f;
      EXPECT_EQ(shared, 0) << "field " << f;
    }
  }
  Pic sphere = Layout("KREIS");
  for (const char* name : {"BRAUN", "BRAUNG"}) {
    Pic disc = Bitmap(name);
    int uncovered = 0;
    for (int y = 0; y < disc.h; ++y)
      for (int x = 0; x < disc.w; ++x)
        if (disc.At(x, y) != kOrange && sphere.At(x + 1, y + 1) == kOrange) ++uncovered;
    EXPECT_EQ(uncovered, 0) << name;
  }
}

// Whether a pixel of the colour board shows the colour of field f.
bool FieldHue(int f, TColor c) {
  const double r = Channel(c, 0), g = Channel(c, 1), b = Channel(c, 2);
  switch (f) {
    case 0: return g >= 60 && g > 1.4 * r && g > 1.4 * b;                     // green
    case 1: return r >= 60 && r > 2 * g && r > 2 * b;                         // red
    case 2: return r >= 80 && g >= 0.72 * r && b < 0.5 * g;                   // yellow
    case 3: return b >= 60 && b > 1.4 * r && b > 1.2 * g;                     // blue
    default: return r >= 50 && g >= 0.4 * r && g <= 0.68 * r && b < 0.6 * g;  // brown
  }
}

// A lit field drawn over the colour board at its place covers the board's
// field of the same colour, all of it and hardly anything else: one pixel
// off and a rim of the unlit field would show beside it.
TEST_F(Catalogue, LitFieldsCoverTheirFieldsOnTheBoard) {
  Pic board = Bitmap("SIM");
  ASSERT_EQ(board.w, 270);
  for (int f = 0; f < 5; ++f) {
    SCOPED_TRACE(kFields[f].colour);
    Pic lit = Bitmap(kFields[f].colour);
    std::vector<char> covered(board.px.size(), 0);
    int count = 0, sameHue = 0;
    for (int y = 0; y < lit.h; ++y)
      for (int x = 0; x < lit.w; ++x) {
        if (lit.At(x, y) == kOrange) continue;
        int bx = kFields[f].x + x, by = kFields[f].y + y;
        if (bx >= board.w || by >= board.h) continue;
        covered[static_cast<std::size_t>(by) * board.w + bx] = 1;
        ++count;
        sameHue += FieldHue(f, board.At(bx, by));
      }
    int uncovered = 0;
    for (std::size_t i = 0; i < board.px.size(); ++i) uncovered += !covered[i] && FieldHue(f, board.px[i]);
    EXPECT_LE(uncovered, 8) << "pixels of the field left beside its lit picture";
    EXPECT_GT(sameHue, count * 3 / 4) << "the lit picture lies elsewhere";
  }
}

TEST_F(Catalogue, BoardsShareTheirWhiteSurround) {
  Pic sim = Bitmap("SIM");
  ASSERT_EQ(sim.w, 270);
  int nearWhite = 0;
  for (int y = 0; y < sim.h; ++y)
    for (int x = 0; x < sim.w; ++x) {
      double dx = x + 0.5 - sim.w / 2.0, dy = y + 0.5 - sim.h / 2.0;
      if (sim.At(x, y) == clWhite && std::sqrt(dx * dx + dy * dy) < 133.0) ++nearWhite;
    }
  EXPECT_EQ(nearWhite, 0) << "white pixels on the board";
  EXPECT_EQ(sim.At(0, 0), clWhite);
  for (const char* name : {"SID", "SIX", "SIG"}) {
    Pic p = Bitmap(name);
    ASSERT_EQ(p.px.size(), sim.px.size()) << name;
    int differ = 0;
    for (std::size_t i = 0; i < p.px.size(); ++i) differ += (p.px[i] == clWhite) != (sim.px[i] == clWhite);
    EXPECT_EQ(differ, 0) << name;
  }
}

// The seams where a texture meets its next copy are no harder than the
// steps between neighbouring pixels inside it.
TEST_F(Catalogue, TexturesTileWithoutSeams) {
  for (const char* name : {"ZLL", "LTP", "HIG"}) {
    SCOPED_TRACE(name);
    Pic t = Bitmap(name);
    ASSERT_GT(t.w, 1);
    auto step = [&](int x0, int y0, int x1, int y1) {
      int d = 0;
      for (int k = 0; k < 3; ++k) d += std::abs(Channel(t.At(x0, y0), k) - Channel(t.At(x1, y1), k));
      return double(d);
    };
    double seamX = 0, seamY = 0, innerX = 0, innerY = 0;
    for (int y = 0; y < t.h; ++y) seamX += step(t.w - 1, y, 0, y) / t.h;
    for (int x = 0; x < t.w; ++x) seamY += step(x, t.h - 1, x, 0) / t.w;
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x + 1 < t.w; ++x) innerX += step(x, y, x + 1, y) / ((t.w - 1) * t.h);
    for (int y = 0; y + 1 < t.h; ++y)
      for (int x = 0; x < t.w; ++x) innerY += step(x, y, x, y + 1) / (t.w * (t.h - 1));
    EXPECT_LT(seamX, 2.5 * innerX + 6);
    EXPECT_LT(seamY, 2.5 * innerY + 6);
  }
}

struct ButtonCase {
  const char* name;
  int frameWidth;
  int frames;  // 2: the normal face, then the grey face shown while disabled
  TColor key;  // the top-left pixel of the up picture
};
const ButtonCase kButtons[] = {
    {"aus", 33, 1, 0x00FFFF},   {"mini", 33, 1, 0x00FFFF}, {"strt", 68, 2, 0x00FFFF}, {"werk", 33, 2, 0x00FF00},
    {"liste", 33, 1, 0x0000FF}, {"no", 33, 1, 0x00FF00},   {"ok2", 68, 2, 0x00FF00},  {"loesch", 102, 2, 0x00FF00},
    {"ok", 68, 1, 0x00FF00},    {"ja", 68, 1, 0x00FFFF},   {"nein", 68, 1, 0x00FFFF},
};

TEST_F(Catalogue, ButtonPicturesHaveTheirFramesAndKeyColour) {
  for (const ButtonCase& b : kButtons) {
    SCOPED_TRACE(b.name);
    const std::string base = b.name;
    Pic up = Layout(base + "_up"), down = Layout(base + "_down");
    ASSERT_EQ(up.w, b.frameWidth * b.frames);
    ASSERT_EQ(down.w, b.frameWidth);
    EXPECT_EQ(up.h, 33);
    EXPECT_EQ(down.h, 33);
    EXPECT_EQ(BmpBits(RT_FORM, base + "_UP"), 24);
    EXPECT_EQ(BmpBits(RT_FORM, base + "_DOWN"), 24);
    // The down picture is drawn with the up picture's key colour.
    EXPECT_EQ(up.At(0, 0), b.key);
    EXPECT_EQ(down.At(0, 0), b.key);
    EXPECT_EQ(CountNearKey(up, b.key), 0);
    EXPECT_EQ(CountNearKey(down, b.key), 0);
    // The key colour lies around the face, not inside it.
    EXPECT_NE(up.At(b.frameWidth / 2, 16), b.key);
    EXPECT_NE(down.At(b.frameWidth / 2, 16), b.key);
    if (b.frames == 2) {
      // The second frame is the same button in grey: as large, and grey.
      int shownNormal = 0, shownGrey = 0, coloured = 0;
      for (int y = 0; y < 33; ++y)
        for (int x = 0; x < b.frameWidth; ++x) {
          TColor n = up.At(x, y), g = up.At(x + b.frameWidth, y);
          shownNormal += n != b.key;
          if (g == b.key) continue;
          ++shownGrey;
          int lo = 255, hi = 0;
          for (int k = 0; k < 3; ++k) {
            lo = std::min(lo, Channel(g, k));
            hi = std::max(hi, Channel(g, k));
          }
          coloured += hi - lo > 16;
        }
      EXPECT_EQ(shownGrey, shownNormal);
      EXPECT_LT(coloured, shownGrey / 10) << "the disabled face is not grey";
    }
  }
}

TEST_F(Catalogue, CursorsPointWithTheirHotSpot) {
  struct Case {
    const char* name;
    int hotX, hotY;
  };
  for (const Case c : {Case{"hnd", 7, 1}, Case{"org", 0, 0}}) {
    SCOPED_TRACE(c.name);
    auto r = FindResource(RT_CURSOR, c.name);
    ASSERT_TRUE(r);
    CursorImage im;
    ASSERT_TRUE(DecodeCur(r->data, r->size, im));
    EXPECT_EQ(im.width, 32);
    EXPECT_EQ(im.height, 32);
    EXPECT_EQ(im.hotX, c.hotX);
    EXPECT_EQ(im.hotY, c.hotY);
    // The hot spot is on the drawing, and the drawing has a see-through
    // surround.
    EXPECT_EQ(im.argb[static_cast<std::size_t>(c.hotY) * 32 + c.hotX] >> 24, 255u);
    int clear = 0;
    for (std::uint32_t v : im.argb) clear += (v >> 24) == 0;
    EXPECT_GT(clear, 32 * 32 / 3);
  }
}

// Cursors and icons: 256 colours (8-bit images) with a mask.
int DibBits(const ResourceData& r, int image) {
  const std::uint8_t* e = r.data + 6 + 16 * image;
  std::uint32_t offset = e[12] | (e[13] << 8) | (e[14] << 16) | (static_cast<std::uint32_t>(e[15]) << 24);
  if (offset + 16 > r.size) return -1;
  return r.data[offset + 14] | (r.data[offset + 15] << 8);
}

TEST_F(Catalogue, IconsHoldThreeSizesOf256Colours) {
  for (const char* name : {"mainicon", "zzz"}) {
    SCOPED_TRACE(name);
    auto r = FindResource(RT_ICON, name);
    ASSERT_TRUE(r);
    std::vector<CursorImage> images;
    ASSERT_TRUE(DecodeIco(r->data, r->size, images));
    ASSERT_EQ(images.size(), 3u);
    const int sizes[3] = {16, 32, 48};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(images[i].width, sizes[i]);
      EXPECT_EQ(images[i].height, sizes[i]);
      EXPECT_EQ(DibBits(*r, i), 8);
    }
  }
  for (const char* name : {"hnd", "org"}) EXPECT_EQ(DibBits(*FindResource(RT_CURSOR, name), 0), 8) << name;
}

struct WaveCase {
  const char* name;
  int rate, bits;
  std::uint32_t ms;
};
const WaveCase kWaves[] = {
    {"N1", 22050, 16, 210},    {"N2", 22050, 16, 210},   {"N3", 22050, 16, 210},  {"N4", 22050, 16, 210},
    {"N5", 22050, 16, 210},    {"H1", 44100, 16, 267},   {"H2", 44100, 16, 350},  {"H3", 44100, 16, 363},
    {"H4", 44100, 16, 376},    {"H5", 44100, 16, 370},   {"K1", 48000, 16, 211},  {"K2", 48000, 16, 211},
    {"K3", 48000, 16, 211},    {"K4", 48000, 16, 211},   {"K5", 48000, 16, 210},  {"ERR", 22050, 16, 411},
    {"ENDEX", 11025, 8, 1127}, {"GEWO", 11025, 16, 671}, {"KARTE", 11025, 8, 62}, {"KLICK", 22000, 8, 28},
};

// The samples of a mono wave as -1..1 (8-bit waves are unsigned).
std::vector<double> Samples(const ResourceData& r, const WavInfo& info) {
  std::vector<double> s;
  const std::uint8_t* d = r.data + info.dataOffset;
  for (std::uint32_t i = 0; i < info.frames; ++i) {
    if (info.bits == 16) {
      s.push_back(static_cast<std::int16_t>(d[2 * i] | (d[2 * i + 1] << 8)) / 32768.0);
    } else {
      s.push_back((d[i] - 128) / 128.0);
    }
  }
  return s;
}

TEST_F(Catalogue, WavesHaveTheirFormatAndLength) {
  for (const WaveCase& c : kWaves) {
    SCOPED_TRACE(c.name);
    auto r = FindResource(RT_WAVE, Lower(c.name));
    ASSERT_TRUE(r);
    WavInfo info;
    ASSERT_TRUE(ParseWav(r->data, r->size, info));
    EXPECT_EQ(info.rate, c.rate);
    EXPECT_EQ(info.bits, c.bits);
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.durationMs, c.ms);
    EXPECT_EQ(info.frames, (static_cast<std::uint32_t>(c.rate) * c.ms + 500) / 1000);
    // Neither clipped nor clicking: below full scale, silent at both ends.
    std::vector<double> s = Samples(*r, info);
    ASSERT_EQ(s.size(), info.frames);
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.99);
    EXPECT_GT(peak, 0.1);
    EXPECT_LT(std::fabs(s.front()), 0.02);
    EXPECT_LT(std::fabs(s.back()), 0.02);
  }
}

// The five tones are one sound at five pitches, the third harmonic the
// strongest partial.
TEST_F(Catalogue, TonesHaveTheirThirdHarmonicStrongest) {
  const double fundamentals[5] = {262, 220, 185, 196, 131};
  for (int n = 0; n < 5; ++n) {
    const std::string name = "n" + std::to_string(n + 1);
    SCOPED_TRACE(name);
    auto r = FindResource(RT_WAVE, name);
    ASSERT_TRUE(r);
    WavInfo info;
    ASSERT_TRUE(ParseWav(r->data, r->size, info));
    std::vector<double> s = Samples(*r, info);
    double energy = 0;
    for (double v : s) energy += v * v;
    std::vector<double> amp;
    for (int k = 1; k <= 8; ++k) {
      double re = 0, im = 0, w = 2 * std::numbers::pi * fundamentals[n] * k / info.rate;
      for (std::size_t i = 0; i < s.size(); ++i) {
        re += s[i] * std::cos(w * i);
        im += s[i] * std::sin(w * i);
      }
      amp.push_back(std::sqrt(re * re + im * im));
    }
    int strongest = static_cast<int>(std::max_element(amp.begin(), amp.end()) - amp.begin()) + 1;
    EXPECT_EQ(strongest, 3);
    // The partials carry the sound: its pitch is the one asked for.
    double partials = 0;
    for (double a : amp) partials += 2 * a * a / s.size();
    EXPECT_GT(partials, 0.5 * energy) << partials / energy;
  }
}

// Once the window is built the program gives back the pages of its
// embedded files: every file still reads the same afterwards.
TEST_F(Catalogue, EmbeddedFilesReadTheSameAfterTheirPagesAreGivenBack) {
  std::vector<std::pair<const std::uint8_t*, std::vector<std::uint8_t>>> files;
  for (const BitmapCase& c : kBitmaps) {
    auto r = FindResource(RT_BITMAP, c.name);
    ASSERT_TRUE(r) << c.name;
    files.emplace_back(r->data, std::vector<std::uint8_t>(r->data, r->data + r->size));
  }
  for (std::size_t i = 0; i < kEmbeddedFontCount; ++i) {
    const EmbeddedFont& f = kEmbeddedFonts[i];
    files.emplace_back(f.data, std::vector<std::uint8_t>(f.data, f.data + f.size));
  }
  ReleaseEmbeddedData();
  for (const auto& [data, bytes] : files)
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), data)) << "a file changed when its pages were given back";
}

}  // namespace
