#include "check.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace art {

namespace {

// Also in tests/resources/test_catalogue.cpp, on purpose: that test checks the committed files alone.
struct Expect {
  const char* name;
  int w, h, depth;
  std::uint32_t key;  // bottom-left pixel; kNone when drawn opaque
};
// Lies outside the 24 bits of a packed colour, so it can't be mistaken for the white key 0xFFFFFF.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

const Expect kBitmaps[] = {
    {"SIM", 270, 268, 24, 0xFFFFFF}, {"SID", 270, 268, 8, 0xFFFFFF},  {"SIX", 270, 268, 8, 0xFFFFFF},
    {"SIG", 270, 268, 8, 0xFFFFFF},  {"GRN", 113, 112, 24, kOrange},  {"RT1", 113, 112, 24, kOrange},
    {"GL1", 114, 114, 24, kOrange},  {"BL1", 114, 113, 24, kOrange},  {"BRAUN", 76, 77, 24, kOrange},
    {"GRNG", 114, 114, 24, kOrange}, {"RT2", 114, 114, 24, kOrange},  {"GL2", 114, 114, 24, kOrange},
    {"BL2", 114, 114, 24, kOrange},  {"BRAUNG", 76, 77, 24, kOrange}, {"ZLL", 70, 70, 8, kNone},
    {"LTP", 91, 90, 24, kNone},      {"HIG", 80, 80, 8, kNone},       {"PUNKT", 7, 7, 24, 0x00FF00},
    {"SCHO", 43, 33, 24, kOrange},   {"MITT", 43, 33, 24, kOrange},   {"SCHU", 43, 33, 24, kOrange},
    {"LS2", 33, 32, 24, 0x00FF00},   {"LSP", 33, 32, 24, 0x00FF00},   {"NOT", 33, 33, 24, 0x336699},
    {"NO2", 33, 33, 24, 0x336699},   {"HND", 33, 33, 24, 0x00FF00},   {"HN2", 33, 33, 24, 0x1BFF1B},
    {"WCK", 30, 33, 24, 0x00FF00},   {"WCKG", 30, 33, 24, 0x00FF00},  {"ZL4", 33, 33, 24, 0x336699},
    {"ZL5", 33, 33, 24, 0x336699},   {"UHR", 33, 33, 24, 0x00FFFF},   {"UH2", 33, 33, 24, 0x00FFFF},
    {"UH3", 33, 33, 24, 0x00FFFF},   {"SYMF", 33, 33, 24, 0x336699},  {"SYMG", 33, 33, 24, 0x336699},
    {"SYM5", 33, 33, 24, 0x336699},
};

const Expect kLayout[] = {
    {"KREIS", 78, 79, 24, kOrange},
    {"SCHILD", 42, 42, 24, 0xFFFFFF},
    {"PFL", 13, 14, 24, 0x336699},
};

struct Button {
  const char* name;
  int w, frames;
  std::uint32_t key;  // top-left pixel of the up picture
};
const Button kButtons[] = {
    {"AUS", 33, 1, 0x00FFFF},   {"MINI", 33, 1, 0x00FFFF}, {"STRT", 68, 2, 0x00FFFF}, {"WERK", 33, 2, 0x00FF00},
    {"LISTE", 33, 1, 0x0000FF}, {"NO", 33, 1, 0x00FF00},   {"OK2", 68, 2, 0x00FF00},  {"LOESCH", 102, 2, 0x00FF00},
    {"OK", 68, 1, 0x00FF00},    {"JA", 68, 1, 0x00FFFF},   {"NEIN", 68, 1, 0x00FFFF},
};

struct Sound {
  const char* name;
  // The length is in whole milliseconds, rounded to the nearest.
  int rate, bits, ms;
};
const Sound kSounds[] = {
    {"N1", 22050, 16, 210},    {"N2", 22050, 16, 210},   {"N3", 22050, 16, 210},  {"N4", 22050, 16, 210},
    {"N5", 22050, 16, 210},    {"H1", 44100, 16, 267},   {"H2", 44100, 16, 350},  {"H3", 44100, 16, 363},
    {"H4", 44100, 16, 376},    {"H5", 44100, 16, 370},   {"K1", 48000, 16, 211},  {"K2", 48000, 16, 211},
    {"K3", 48000, 16, 211},    {"K4", 48000, 16, 211},   {"K5", 48000, 16, 210},  {"ERR", 22050, 16, 411},
    {"ENDEX", 11025, 8, 1127}, {"GEWO", 11025, 16, 671}, {"KARTE", 11025, 8, 62}, {"KLICK", 22000, 8, 28},
};

class Report {
 public:
  // The arguments go straight to snprintf, so a std::string must be passed as c_str(). Text beyond
  // 255 characters is cut off.
  template <typename... A>
  void Fail(const char* fmt, A... a) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a...);
    lines.push_back(buf);
  }
  std::vector<std::string> lines;
};

// Every pixel of the key colour is see-through and no visible one has it.
void CheckKey(Report& r, const Picture& p, std::uint32_t key) {
  // The comparison below counts both faults at once: the two sides are equal when a visible pixel
  // has the key colour (true, true) and when a hidden one has another colour (false, false).
  int wrong = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if ((p.At(x, y) == key) == p.Visible(x, y)) ++wrong;
  if (wrong) r.Fail("%s: %d visible pixels have the key colour or hidden ones lack it", p.name.c_str(), wrong);
  // Edge pixels close to the key colour would look like a fringe of it.
  auto hidden = [&](int x, int y) { return x >= 0 && y >= 0 && x < p.w && y < p.h && !p.Visible(x, y); };
  int fringe = 0;
  V3 k = FromColor(key);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      // Positions outside the picture don't count as hidden, so a visible pixel at the border is
      // no edge pixel for that reason alone. Diagonal neighbours are ignored.
      if (!p.Visible(x, y) || !(hidden(x - 1, y) || hidden(x + 1, y) || hidden(x, y - 1) || hidden(x, y + 1))) continue;
      V3 c = FromColor(p.At(x, y));
      // All three channels must be within 32 of the key. Beside a white key, (223, 223, 223)
      // counts as fringe and (222, 255, 255) doesn't.
      if (std::fabs(c.r - k.r) <= 32 && std::fabs(c.g - k.g) <= 32 && std::fabs(c.b - k.b) <= 32) ++fringe;
    }
  if (fringe) r.Fail("%s: %d edge pixels close to the key colour", p.name.c_str(), fringe);
}

// Looks the picture up by name and compares it with its table row. Only a missing picture ends the
// check early; after a wrong folder, size or depth the remaining tests still run.
void CheckPicture(Report& r, const Catalogue& cat, const Expect& e, const char* folder) {
  auto it = cat.pictures.find(e.name);
  if (it == cat.pictures.end()) {
    r.Fail("%s: missing", e.name);
    return;
  }
  const Picture& p = it->second;
  if (p.folder != folder) r.Fail("%s: in %s, not %s", e.name, p.folder.c_str(), folder);
  if (p.w != e.w || p.h != e.h) r.Fail("%s: %dx%d, not %dx%d", e.name, p.w, p.h, e.w, e.h);
  if (p.depth != e.depth) r.Fail("%s: %d-bit, not %d-bit", e.name, p.depth, e.depth);
  // A pixel of an 8-bit picture is stored as a one-byte index, which reaches 256 entries at most.
  if (e.depth == 8 && p.palette.size() > 256) r.Fail("%s: %zu palette colours", e.name, p.palette.size());
  if (e.key == kNone) return;
  // The corner is found with the picture's own height, so the test still reads the bottom row when
  // the size differs from the table.
  if (p.At(0, p.h - 1) != e.key) r.Fail("%s: bottom-left pixel %06X, not %06X", e.name, p.At(0, p.h - 1), e.key);
  CheckKey(r, p, e.key);
}

// The orange around a field reaches the picture's border everywhere.
void CheckFieldShape(Report& r, const Picture& p) {
  // Flood fill through orange pixels from the border inwards. seen marks the orange that was
  // reached; the explicit stack keeps a large area from nesting calls deeply.
  std::vector<std::uint8_t> seen(std::size_t(p.w) * p.h, 0);
  std::vector<std::pair<int, int>> stack;
  // The whole border is pushed without looking at colours, corners even twice. The tests after the
  // pop drop what isn't orange or was already seen.
  for (int x = 0; x < p.w; ++x) {
    stack.push_back({x, 0});
    stack.push_back({x, p.h - 1});
  }
  for (int y = 0; y < p.h; ++y) {
    stack.push_back({0, y});
    stack.push_back({p.w - 1, y});
  }
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    // Must come before the index is computed, because neighbours are pushed without a range test.
    if (x < 0 || y < 0 || x >= p.w || y >= p.h) continue;
    std::size_t i = std::size_t(y) * p.w + x;
    if (seen[i] || p.px[i] != kOrange) continue;
    seen[i] = 1;
    stack.push_back({x + 1, y});
    stack.push_back({x - 1, y});
    stack.push_back({x, y + 1});
    stack.push_back({x, y - 1});
  }
  // Orange that was never reached is enclosed. The fill steps in four directions, so orange joined
  // to the outside only across a diagonal counts as a hole too.
  int holes = 0, inside = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (p.px[i] == kOrange && !seen[i]) ++holes;
    if (p.px[i] != kOrange) ++inside;
  }
  if (holes) r.Fail("%s: %d orange pixels enclosed by the field", p.name.c_str(), holes);
  // Catches a picture that is blank or nearly so, which would pass the hole test with no holes.
  if (inside < 500) r.Fail("%s: only %d field pixels", p.name.c_str(), inside);
}

// Lit fields lie on the board, and no two fields of a skin overlap.
void CheckFieldsOnBoard(Report& r, const Catalogue& cat, bool numbers) {
  const Picture& board = cat.Get(numbers ? "SIX" : "SIM");
  // For every board pixel, the index of the field that covers it, or -1 while it is free.
  std::vector<int> owner(std::size_t(board.w) * board.h, -1);
  for (int f = 0; f < 5; ++f) {
    const FieldPlace& fp = kFields[f];
    const Picture& p = cat.Get(numbers ? fp.greyName : fp.colourName);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        if (p.At(x, y) == kOrange) continue;
        // Moves a field pixel to board coordinates: with the field at (10, 20), its pixel (3, 4)
        // lands on (13, 24). The place must not be negative, since only the right and lower limits
        // are tested.
        int bx = fp.x + x, by = fp.y + y;
        if (bx >= board.w || by >= board.h || board.At(bx, by) == 0xFFFFFF) {
          r.Fail("%s: pixel (%d, %d) lies off the board", p.name.c_str(), x, y);
          // One line is enough here: a misplaced field would otherwise report a line for each
          // pixel.
          return;
        }
        int& o = owner[std::size_t(by) * board.w + bx];
        // A field visits each of its pixels once, so an owner found here is an earlier field.
        if (o >= 0) {
          r.Fail("%s: pixel (%d, %d) also belongs to field %d", p.name.c_str(), x, y, o);
          return;
        }
        o = f;
      }
  }
}

void CheckBoards(Report& r, const Catalogue& cat) {
  const Picture& sim = cat.Get("SIM");
  for (const char* n : {"SID", "SIX", "SIG"}) {
    const Picture& p = cat.Get(n);
    // Counts pixels that are white in one board and not in the other. SIM is read at p's
    // coordinates, so the boards must share one size, 270x268 in kBitmaps.
    int differ = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        if ((p.At(x, y) == 0xFFFFFF) != (sim.At(x, y) == 0xFFFFFF)) ++differ;
    if (differ) r.Fail("%s: white area differs from SIM's in %d pixels", n, differ);
  }
  for (int y = 0; y < sim.h; ++y)
    for (int x = 0; x < sim.w; ++x) {
      // Distances run from pixel centres, hence the 0.5. On a 270x268 board the centre is (135,
      // 134): pixel (2, 134) is about 132.5 away and must not be white, while (1, 134) is about
      // 133.5 away and may be.
      double dx = x + 0.5 - sim.w / 2.0, dy = y + 0.5 - sim.h / 2.0;
      if (sim.At(x, y) == 0xFFFFFF && std::sqrt(dx * dx + dy * dy) < 133.0) {
        r.Fail("SIM: white pixel (%d, %d) within 133 pixels of the centre", x, y);
        return;
      }
    }
}

// The seams of a texture are no harder than its inside.
void CheckTiling(Report& r, const Picture& t) {
  // Sum of the three channel differences, from 0 for equal colours to 765 between black and white.
  auto diff = [&](int x0, int y0, int x1, int y1) {
    V3 a = FromColor(t.At(x0, y0)), b = FromColor(t.At(x1, y1));
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
  };
  double seamX = 0, seamY = 0, innerX = 0, innerY = 0;
  // When the texture repeats, its last column meets its first one in the same row, and its last
  // row meets its first one in the same column.
  for (int y = 0; y < t.h; ++y) seamX += diff(t.w - 1, y, 0, y);
  for (int x = 0; x < t.w; ++x) seamY += diff(x, t.h - 1, x, 0);
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x + 1 < t.w; ++x) innerX += diff(x, y, x + 1, y);
  for (int y = 0; y + 1 < t.h; ++y)
    for (int x = 0; x < t.w; ++x) innerY += diff(x, y, x, y + 1);
  // Turns sums into means per pair of pixels. A 70x70 texture has 70 pairs along a seam and 69 *
  // 70 = 4830 inside per direction. Either side must be at least 2 pixels, or an inner count is
  // zero.
  seamX /= t.h;
  seamY /= t.w;
  innerX /= (t.w - 1) * t.h;
  innerY /= t.w * (t.h - 1);
  // An inner mean of 8 allows a seam of 26. The added 6 keeps a nearly flat texture, whose inner
  // mean is close to 0, from failing over a tiny step.
  if (seamX > 2.5 * innerX + 6 || seamY > 2.5 * innerY + 6)
    r.Fail("%s: seams %.1f / %.1f against %.1f / %.1f inside", t.name.c_str(), seamX, seamY, innerX, innerY);
}

// Needs both pictures of a button before it compares anything; if one is missing, it reports that
// and goes on to the next button.
void CheckButtons(Report& r, const Catalogue& cat) {
  for (const Button& b : kButtons) {
    std::string up = std::string(b.name) + "_UP", down = std::string(b.name) + "_DOWN";
    auto iu = cat.pictures.find(up), id = cat.pictures.find(down);
    if (iu == cat.pictures.end() || id == cat.pictures.end()) {
      r.Fail("%s: missing up or down picture", b.name);
      continue;
    }
    const Picture& u = iu->second;
    const Picture& d = id->second;
    if (u.w != b.w * b.frames || u.h != 33) r.Fail("%s: %dx%d", up.c_str(), u.w, u.h);
    if (d.w != b.w || d.h != 33) r.Fail("%s: %dx%d", down.c_str(), d.w, d.h);
    // Together with CheckKey this makes the corner see-through: the corner must have the key
    // colour, and CheckKey wants pixels of that colour hidden.
    if (u.At(0, 0) != b.key) r.Fail("%s: top-left %06X, not %06X", up.c_str(), u.At(0, 0), b.key);
    if (d.At(0, 0) != b.key) r.Fail("%s: top-left %06X, not %06X", down.c_str(), d.At(0, 0), b.key);
    CheckKey(r, u, b.key);
    CheckKey(r, d, b.key);
    // Every frame starts see-through at its own top-left corner.
    for (int f = 1; f < b.frames; ++f)
      if (u.At(f * b.w, 0) != b.key) r.Fail("%s: frame %d starts opaque", up.c_str(), f);
  }
}

void CheckIcons(Report& r, const Catalogue& cat) {
  auto cursor = [&](const IconImage& im, const char* name, int hx, int hy) {
    if (im.w != 32 || im.h != 32) r.Fail("%s cursor: %dx%d", name, im.w, im.h);
    if (im.hotX != hx || im.hotY != hy) r.Fail("%s cursor: hot spot (%d, %d)", name, im.hotX, im.hotY);
    // Tests the expected hot spot, not the one stored in the image. For HND that is index 1 * 32 +
    // 7 = 39.
    if (!im.visible[std::size_t(hy) * im.w + hx]) r.Fail("%s cursor: the hot spot is see-through", name);
  };
  cursor(cat.cursors.hand, "HND", 7, 1);
  cursor(cat.cursors.arrow, "ORG", 0, 0);
  for (const auto* set : {&cat.mainIcon, &cat.zzzIcon}) {
    if (set->size() != 3) r.Fail("icon with %zu images", set->size());
    // Images are compared by position, so the icon makers must deliver them in this order,
    // smallest first.
    const int sizes[3] = {16, 32, 48};
    // Both limits are needed: a set with too many images must not read past sizes, nor one with
    // too few past its own end.
    for (std::size_t i = 0; i < set->size() && i < 3; ++i) {
      const IconImage& im = (*set)[i];
      if (im.w != sizes[i] || im.h != sizes[i]) r.Fail("icon image %zu: %dx%d", i, im.w, im.h);
    }
  }
}

void CheckSounds(Report& r, const std::vector<Wave>& waves) {
  std::set<std::string> seen;
  for (const Sound& s : kSounds) {
    // If two waves share the name, the last one is checked.
    const Wave* w = nullptr;
    for (const Wave& x : waves)
      if (x.name == s.name) w = &x;
    if (!w) {
      r.Fail("%s: missing", s.name);
      continue;
    }
    if (w->rate != s.rate || w->bits != s.bits) r.Fail("%s: %d Hz %d bit", s.name, w->rate, w->bits);
    long frames = long(w->samples.size());
    // Half the rate is added so that the division rounds to nearest: 4631 frames at 22050 Hz give
    // 4642025 / 22050 = 210 ms.
    long ms = (frames * 1000 + s.rate / 2) / s.rate;
    if (ms != s.ms) r.Fail("%s: %ld frames last %ld ms, not %d", s.name, frames, ms, s.ms);
    float peak = 0;
    for (float v : w->samples) peak = std::max(peak, std::fabs(v));
    // Samples are relative to a full scale of 1. The upper limit leaves headroom, the lower one
    // catches a nearly silent wave.
    if (peak > 0.95f || peak < 0.2f) r.Fail("%s: peak %.2f", s.name, peak);
    // A jump from or to silence would be heard as a click. The wave must hold at least one sample
    // for these two reads.
    if (std::fabs(w->samples.front()) > 0.01f || std::fabs(w->samples.back()) > 0.01f)
      r.Fail("%s: does not start and end in silence", s.name);
  }
  // The five tones: the third harmonic is the strongest partial.
  for (int f = 0; f < 5; ++f) {
    std::string name = "N" + std::to_string(f + 1);
    for (const Wave& w : waves) {
      if (w.name != name) continue;
      double best = -1;
      int strongest = 0;
      for (int k = 1; k <= 8; ++k) {
        // Correlates the wave with a cosine and a sine at k times the base frequency. Using both
        // makes the magnitude independent of the partial's phase. For a 200 Hz tone the probes are
        // 200, 400 and so on to 1600 Hz, and 600 Hz must win.
        double re = 0, im = 0, hz = kToneHz[f] * k;
        for (std::size_t i = 0; i < w.samples.size(); ++i) {
          double a = 2 * 3.141592653589793 * hz * double(i) / w.rate;
          re += w.samples[i] * std::cos(a);
          im += w.samples[i] * std::sin(a);
        }
        double mag = std::sqrt(re * re + im * im);
        // The lowest harmonic wins a tie, so a silent wave yields 1 and is reported.
        if (mag > best) {
          best = mag;
          strongest = k;
        }
      }
      if (strongest != 3) r.Fail("%s: strongest partial is harmonic %d", name.c_str(), strongest);
    }
  }
}

}  // namespace

std::vector<std::string> CheckCatalogue(const Catalogue& cat, const std::vector<Wave>& waves) {
  Report r;
  for (const Expect& e : kBitmaps) CheckPicture(r, cat, e, "bitmap");
  for (const Expect& e : kLayout) CheckPicture(r, cat, e, "form");
  for (const FieldPlace& fp : kFields) {
    CheckFieldShape(r, cat.Get(fp.colourName));
    CheckFieldShape(r, cat.Get(fp.greyName));
  }
  CheckFieldsOnBoard(r, cat, false);
  CheckFieldsOnBoard(r, cat, true);
  CheckBoards(r, cat);
  for (const char* t : {"ZLL", "LTP", "HIG"}) CheckTiling(r, cat.Get(t));
  CheckButtons(r, cat);
  CheckIcons(r, cat);
  CheckSounds(r, waves);
  // Finds pictures that no table names, which the checks by name can't notice. The tables give 37
  // + 3 + 2 * 11 = 62.
  std::size_t expected = std::size(kBitmaps) + std::size(kLayout) + 2 * std::size(kButtons);
  if (cat.pictures.size() != expected) r.Fail("%zu pictures, expected %zu", cat.pictures.size(), expected);
  return r.lines;
}

}  // namespace art
