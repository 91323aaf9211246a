// The board: a round black board with four quarter-ring fields around a
// centre disc, its darkened and grey versions, the lit fields that are
// laid over it, and the sphere that covers the centre in the four-field
// game.
//
// Every field is one distance function in board coordinates. The board
// and the lit field picture both draw the field from it, and blend its
// edge pixels with the same board colour beneath, so a lit field drawn
// over the board replaces exactly the field's own pixels.
#include <array>

#include "art.h"
#include "text.h"

namespace art {

const FieldPlace kFields[5] = {
    {"GRN", "GRNG", 19, 16, 113, 112, 114, 114}, {"RT1", "RT2", 140, 17, 113, 112, 114, 114},
    {"GL1", "GL2", 18, 138, 114, 114, 114, 114}, {"BL1", "BL2", 140, 138, 114, 113, 114, 114},
    {"BRAUN", "BRAUNG", 99, 95, 76, 77, 76, 77},
};

namespace {

// The picture's centre and the board's outer edge: every white pixel lies
// farther than 133 pixels from the centre.
const V2 kPic{135.f, 134.f};
const float kRim = 133.4f;
// The ring of fields, the gaps of the cross between them, and the disc.
const V2 kRing{136.f, 133.5f};
const float kRin = 47.f, kRout = 116.2f, kRound = 6.f;
const V2 kDisc{137.f, 133.5f};
const float kDiscR = 37.3f;
const float kSphereR = 38.8f;
// A pixel belongs to a field when the field covers more than this of it.
const float kInside = 0.02f;

float SdField(int f, V2 p) {
  if (f == 4) return SdCircle(p, kDisc, kDiscR);
  float r = Len(p - kRing);
  const bool left = f == 0 || f == 2, top = f == 0 || f == 1;
  // The field is the ring cut by two straight edges; its corners are
  // rounded by shrinking the four edges and growing the result again.
  std::array<float, 4> c = {
      r - kRout,
      kRin - r,
      left ? p.x - 132.f : 140.f - p.x,
      top ? p.y - (f == 0 ? 128.f : 129.f) : 138.f - p.y,
  };
  float sq = 0, mx = -1e9f;
  for (float v : c) {
    float a = v + kRound;
    if (a > 0) sq += a * a;
    mx = std::max(mx, a);
  }
  return std::sqrt(sq) + std::min(mx, 0.f) - kRound;
}

V2 FieldCentre(int f) {
  if (f == 4) return kDisc;
  const float mid = (kRin + kRout) / 2.f / std::sqrt(2.f);
  float sx = (f == 0 || f == 2) ? -1.f : 1.f, sy = (f == 0 || f == 1) ? -1.f : 1.f;
  return {kRing.x + sx * mid, kRing.y + sy * mid};
}

// A broad soft reflection of a window over the upper left of the board.
float Gloss(V2 p) {
  V2 q = Rot(p - V2{92.f, 82.f}, 0.6f);
  float e = (q.x * q.x) / (88.f * 88.f) + (q.y * q.y) / (46.f * 46.f);
  return std::exp(-e * 2.2f);
}

// The black body of the board: a glossy rounded rim, a shallow shoulder,
// the matte bed with the shadows of the raised fields, and the lip around
// the centre.
V3 Body(V2 p) {
  V2 v = p - kPic;
  float r = Len(v);
  V2 u = r > 0 ? v * (1.f / r) : V2{0, -1};
  V3 black{15.f, 15.f, 18.f};
  V3 col;
  const float rimIn = 123.5f;
  if (r >= rimIn) {
    // A half-round bead from rimIn to the edge.
    float s = Clamp((r - (rimIn + kRim) / 2.f) / ((kRim - rimIn) / 2.f), -1.f, 1.f);
    float nz = std::sqrt(std::max(0.f, 1.f - s * s));
    float nx = u.x * s, ny = u.y * s;
    float diff = std::max(0.f, Lambert(nx, ny, nz));
    float spec = Specular(nx, ny, nz, 36.f);
    float soft = Specular(nx, ny, nz, 6.f);
    col = black * (0.55f + 1.1f * diff) + Grey(200.f) * spec + Grey(34.f) * soft;
    // The outermost pixels stay dark so the edge sits quietly on the wall.
    col = col * (0.45f + 0.55f * Smooth(0.f, 1.6f, kRim - r));
  } else if (r >= 117.5f) {
    // The shoulder rising to the rim.
    float t = (r - 117.5f) / (rimIn - 117.5f);
    float slope = -0.9f * t * t;
    float diff = Lambert(u.x * -slope, u.y * -slope, 1.f);
    col = black * (0.7f + 0.5f * diff / 0.62f);
    col = col * (1.f - 0.35f * Smooth(0.6f, 1.f, t));
  } else {
    col = black * (0.85f + 0.2f * (1.f - r / 117.5f));
  }
  // The lip around the centre: a thin ring of dark metal.
  float dh = Len(p - kDisc);
  if (dh > 40.3f && dh < 44.3f) {
    float s = (dh - 42.3f) / 2.f;
    float nz = std::sqrt(std::max(0.f, 1.f - s * s));
    V2 uh = (p - kDisc) * (1.f / dh);
    float diff = std::max(0.f, Lambert(uh.x * s, uh.y * s, nz));
    float spec = Specular(uh.x * s, uh.y * s, nz, 20.f);
    V3 lip = Rgb(44, 42, 40) * (0.35f + 0.9f * diff) + Grey(150.f) * spec;
    col = Mix(col, lip, Smooth(0.f, 0.8f, 2.f - std::fabs(dh - 42.3f)));
  }
  // Shadows: the fields stand a little above the bed.
  float shadow = 0.f, occl = 0.f;
  for (int f = 0; f < 5; ++f) {
    float d = SdField(f, p);
    if (d < 0) continue;
    occl = std::max(occl, 1.f - Smooth(0.f, 3.5f, d));
    float ds = SdField(f, p - V2{2.2f, 2.6f});
    shadow = std::max(shadow, 1.f - Smooth(-1.5f, 2.5f, ds));
  }
  col = col * (1.f - 0.35f * occl) * (1.f - 0.45f * shadow);
  col = col + Grey(10.f) * Gloss(p);
  return col;
}

struct Hue {
  V3 unlit, lit, hot;
};
const Hue kHues[5] = {
    {Rgb(26, 118, 46), Rgb(40, 205, 70), Rgb(205, 255, 190)},
    {Rgb(150, 26, 24), Rgb(236, 44, 36), Rgb(255, 205, 170)},
    {Rgb(182, 146, 16), Rgb(252, 214, 30), Rgb(255, 252, 205)},
    {Rgb(24, 56, 158), Rgb(36, 114, 250), Rgb(196, 228, 255)},
    {Rgb(118, 68, 30), Rgb(214, 128, 52), Rgb(255, 218, 165)},
};
const Hue kGrey = {Rgb(86, 88, 93), Rgb(146, 149, 156), Rgb(206, 209, 216)};

struct Digits {
  std::array<TextMask, 5> mask;
  std::array<int, 5> ox{}, oy{};
};
const Digits& DigitMasks() {
  static Digits d = [] {
    Digits r;
    for (int f = 0; f < 5; ++f) {
      r.mask[f] = RenderText("Liberation Sans:bold", f == 4 ? 42 : 48, std::string(1, char('1' + f)));
      V2 c = FieldCentre(f);
      r.ox[f] = int(std::lround(c.x - r.mask[f].w / 2.f));
      r.oy[f] = int(std::lround(c.y - r.mask[f].h / 2.f));
    }
    return r;
  }();
  return d;
}

// A gentle cushion over the whole field (height in pixels), smooth
// everywhere so the light shows no creases.
float Pillow(int f, V2 p) {
  if (f == 4) {
    float d = Len(p - kDisc) / kDiscR;
    return 4.f * std::max(0.f, 1.f - d * d);
  }
  V2 v = p - kRing;
  float u = Sat((Len(v) - kRin) / (kRout - kRin));
  // The angle measured from the field's own middle direction.
  const float mids[4] = {-0.75f * kPi, -0.25f * kPi, 0.75f * kPi, 0.25f * kPi};
  V2 w = Rot(v, -mids[f]);
  float a = std::atan2(w.y, w.x);
  float s = Sat(a / (0.5f * kPi) + 0.5f);
  return 2.6f * std::sin(kPi * u) * std::sin(kPi * s);
}

// Off: the board as it stands; On: the lit field; Bright: the board drawn
// for the program's icon, a little livelier than the real one.
enum class Lamp { Off, On, Bright };

V3 FieldColour(int f, bool numbers, Lamp lamp, V2 p) {
  const bool lit = lamp == Lamp::On;
  const Hue& hue = numbers ? kGrey : kHues[f];
  auto sd = [f](V2 q) { return SdField(f, q); };
  float t = -sd(p);
  V2 g = Gradient(sd, p);
  // A rounded bevel at the edge and a gentle dome over the whole field.
  const float bevel = 4.5f;
  float slope = t < bevel ? 2.2f * (1.f - t / bevel) : 0.f;
  auto h = [f](V2 q) { return Pillow(f, q); };
  V2 ph = Gradient(h, p, 0.5f);
  float nx = g.x * slope - ph.x, ny = g.y * slope - ph.y;
  float shade = Lambert(nx, ny, 1.f) / 0.62f;
  float spec = Specular(nx, ny, 1.f, 30.f);
  float dc = Len(p - FieldCentre(f));
  V3 col;
  if (lit) {
    float glow = std::exp(-(dc * dc) / (f == 4 ? 560.f : 900.f));
    col = Mix(hue.lit, hue.hot, 0.85f * glow);
    col = col * (0.72f + 0.28f * shade) + Grey(120.f) * spec;
    // A hint of the light spilling into the bevel.
    col = col * (0.9f + 0.1f * Smooth(0.f, 3.f, t));
  } else {
    V3 base = lamp == Lamp::Bright ? Mix(hue.unlit, hue.lit, 0.55f) : hue.unlit;
    col = base * (0.28f + 0.72f * shade) + Grey(110.f) * spec;
    col = col * (0.92f + 0.08f * std::exp(-(dc * dc) / 1600.f));
  }
  // The outermost pixel of the field is a little darker: a crisp edge.
  col = col * (0.78f + 0.22f * Smooth(0.f, 1.2f, t));
  if (numbers) {
    const Digits& dm = DigitMasks();
    const TextMask& m = dm.mask[f];
    float sx = p.x - dm.ox[f], sy = p.y - dm.oy[f];
    float shadow = m.Sample(sx - 1.5f, sy - 1.5f);
    float body = m.Sample(sx, sy);
    float hi = m.Sample(sx + 0.8f, sy + 0.8f);
    col = Mix(col, col * (lit ? 0.3f : 0.4f), shadow * 0.85f);
    V3 ink = lit ? Rgb(255, 255, 255) : Rgb(206, 208, 214);
    // Raised digits: a lighter upper-left edge, the face a touch darker.
    V3 face = Mix(ink, ink * (lit ? 0.93f : 0.9f), Sat(hi - 0.5f));
    col = Mix(col, face, body);
  }
  col = col + Grey(lit ? 22.f : 30.f) * Gloss(p) * (numbers && lit ? 0.f : 1.f);
  return col;
}

// A pixel of a board picture (inside the rim).
V3 BoardColour(V2 p, bool numbers, Lamp lamp = Lamp::Off) {
  V3 base = Body(p);
  for (int f = 0; f < 5; ++f) {
    float cov = Cover(SdField(f, p));
    if (cov > kInside) return Mix(base, FieldColour(f, numbers, lamp, p), cov);
  }
  return base;
}

bool OnBoard(V2 p) { return Len(p - kPic) <= kRim; }

Picture BoardPicture(const std::string& name, bool numbers, float dark, int depth) {
  Picture pic;
  pic.folder = "bitmap";
  pic.name = name;
  pic.w = kBoardW;
  pic.h = kBoardH;
  pic.depth = depth;
  pic.rule = KeyRule::BottomLeft;
  pic.key = 0xFFFFFF;
  pic.dither = true;
  pic.px.resize(std::size_t(pic.w) * pic.h);
  pic.visible.resize(pic.px.size());
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      V2 p{x + 0.5f, y + 0.5f};
      std::size_t i = std::size_t(y) * pic.w + x;
      if (!OnBoard(p)) {
        pic.px[i] = 0xFFFFFF;
        continue;
      }
      V3 c = BoardColour(p, numbers);
      if (dark < 1.f) {
        // Darkened: the lamps are off and the gloss is dimmed.
        c = c * dark;
        c = Mix(c, Grey(Luma(c)), 0.15f);
      }
      pic.px[i] = AvoidKey(ToColor(c), 0xFFFFFF);
      pic.visible[i] = 1;
    }
  return pic;
}

Picture LitField(int f, bool numbers) {
  const FieldPlace& fp = kFields[f];
  Picture pic;
  pic.folder = "bitmap";
  pic.name = numbers ? fp.greyName : fp.colourName;
  pic.w = numbers ? fp.gw : fp.w;
  pic.h = numbers ? fp.gh : fp.h;
  pic.rule = KeyRule::BottomLeft;
  pic.key = kOrange;
  pic.px.resize(std::size_t(pic.w) * pic.h);
  pic.visible.resize(pic.px.size());
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      V2 p{fp.x + x + 0.5f, fp.y + y + 0.5f};
      std::size_t i = std::size_t(y) * pic.w + x;
      float cov = Cover(SdField(f, p));
      if (cov <= kInside) {
        pic.px[i] = kOrange;
        continue;
      }
      V3 c = Mix(Body(p), FieldColour(f, numbers, Lamp::On, p), cov);
      pic.px[i] = AvoidKey(ToColor(c), kOrange);
      pic.visible[i] = 1;
    }
  return pic;
}

// The dark grey sphere laid over the centre when four fields are played.
Picture Sphere() {
  Picture pic;
  pic.folder = "form";
  pic.name = "KREIS";
  pic.w = kKreisW;
  pic.h = kKreisH;
  pic.rule = KeyRule::BottomLeft;
  pic.key = kOrange;
  pic.px.resize(std::size_t(pic.w) * pic.h);
  pic.visible.resize(pic.px.size());
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      V2 p{kKreisX + x + 0.5f, kKreisY + y + 0.5f};
      std::size_t i = std::size_t(y) * pic.w + x;
      float d = Len(p - kDisc);
      if (d > kSphereR) {
        pic.px[i] = kOrange;
        continue;
      }
      float qx = (p.x - kDisc.x) / kSphereR, qy = (p.y - kDisc.y) / kSphereR;
      float nz = std::sqrt(std::max(0.f, 1.f - qx * qx - qy * qy));
      float diff = std::max(0.f, Lambert(qx, qy, nz));
      float spec = Specular(qx, qy, nz, 40.f);
      float broad = Specular(qx, qy, nz, 6.f);
      V3 c = Rgb(66, 67, 72) * (0.22f + 0.95f * diff) + Grey(215.f) * spec + Grey(26.f) * broad;
      // Light thrown back from the board below, at the lower right edge.
      float bounce = Sat(qx * 0.5f + qy * 0.7f) * (1.f - nz);
      c = c + Rgb(36, 34, 30) * bounce;
      c = c * (0.4f + 0.6f * Smooth(0.f, 1.6f, kSphereR - d));
      pic.px[i] = AvoidKey(ToColor(c), kOrange);
      pic.visible[i] = 1;
    }
  return pic;
}

}  // namespace

std::vector<Picture> MakeBoard() {
  std::vector<Picture> out;
  out.push_back(BoardPicture("SIM", false, 1.f, 24));
  out.push_back(BoardPicture("SID", false, 0.4f, 8));
  out.push_back(BoardPicture("SIX", true, 1.f, 8));
  out.push_back(BoardPicture("SIG", true, 0.4f, 8));
  for (int f = 0; f < 5; ++f) out.push_back(LitField(f, false));
  for (int f = 0; f < 5; ++f) out.push_back(LitField(f, true));
  out.push_back(Sphere());
  return out;
}

Canvas ScaledBoard(int size) {
  Canvas c(size, size);
  const int ss = 5;
  const float scale = 270.f / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      V3 sum;
      int in = 0;
      for (int j = 0; j < ss; ++j)
        for (int i = 0; i < ss; ++i) {
          V2 p{(x + (i + 0.5f) / ss) * scale, (y + (j + 0.5f) / ss) * scale - 1.f};
          if (!OnBoard(p)) continue;
          sum = sum + BoardColour(p, false, Lamp::Bright);
          ++in;
        }
      if (!in) continue;
      float a = float(in) / (ss * ss);
      V3 col = sum * (1.f / in);
      c.At(x, y) = {col.r * a, col.g * a, col.b * a, a};
    }
  return c;
}

Canvas MiniBoard(int size, MiniSkin skin, bool bold) {
  Canvas c(size, size);
  const float s = float(size);
  const V2 m{s / 2.f, s / 2.f};
  const float R = s / 2.f - 0.4f;
  const float rim = std::max(1.3f, R * 0.12f);
  const float gap = std::max(bold ? 0.55f : 0.7f, R * 0.04f);
  const bool digits = skin != MiniSkin::Colour;
  const float rOut = R - rim - gap * 0.6f, rIn = R * (digits ? 0.33f : bold ? 0.34f : 0.38f), rDisc = rIn - gap * 1.6f;
  const int ss = 6;
  // The black board with a rim that catches the light on its upper left.
  c.Fill([&](V2 p) { return SdCircle(p, m, R); },
         [&](V2 p) {
           V2 v = p - m;
           float r = Len(v);
           float edge = Smooth(R - rim - 0.5f, R - rim * 0.4f, r);
           float lit = Sat(-(v.x * 0.6f + v.y * 0.8f) / std::max(r, 0.01f));
           return Rgb(18, 18, 21) + Grey(95.f) * (edge * lit * lit);
         },
         1.f, ss);
  const V3 colours[5] = {Rgb(40, 190, 72), Rgb(226, 46, 40), Rgb(246, 206, 36), Rgb(40, 104, 232), Rgb(166, 98, 44)};
  const V3 grey = Rgb(128, 130, 136);
  for (int f = 0; f < 5; ++f) {
    const bool numbers = skin != MiniSkin::Colour;
    V3 base = numbers ? grey : colours[f];
    auto shape = [&, f](V2 p) {
      if (f == 4) return SdCircle(p, m, rDisc);
      float r = Len(p - m);
      float cx = (f == 0 || f == 2) ? (p.x - m.x) + gap : (m.x - p.x) + gap;
      float cy = (f == 0 || f == 1) ? (p.y - m.y) + gap : (m.y - p.y) + gap;
      return std::max({r - rOut, rIn - r, cx, cy});
    };
    c.Fill(
        shape,
        [&, base](V2 p) {
          // Lighter towards the upper left of each field.
          float l = Sat(0.5f - ((p.x - m.x) * 0.6f + (p.y - m.y) * 0.8f) / (2.2f * R));
          return base * (0.78f + 0.5f * l);
        },
        1.f, ss);
  }
  if (skin != MiniSkin::Colour) {
    const int count = skin == MiniSkin::Digits5 ? 5 : 4;
    const int px = std::max(8, int(std::lround(s * 0.28f)));
    for (int f = 0; f < count; ++f) {
      TextMask t = RenderText("Liberation Sans:bold", px, std::string(1, char('1' + f)));
      V2 centre = m;
      if (f < 4) {
        float mid = (rIn + rOut) / 2.f / std::sqrt(2.f);
        centre.x += ((f == 0 || f == 2) ? -mid : mid);
        centre.y += ((f == 0 || f == 1) ? -mid : mid);
      }
      int ox = int(std::lround(centre.x - t.w / 2.f)), oy = int(std::lround(centre.y - t.h / 2.f));
      // A dark halo keeps the small digits apart from the field's edges.
      TextMask halo = Grow(t, 0.8f);
      const int r = (halo.w - t.w) / 2;
      c.FillCover([&](V2 p) { return halo.Sample(p.x - ox + r - 0.5f, p.y - oy + r - 0.5f); },
                  [](V2) { return Rgb(40, 40, 46); }, 0.75f);
      c.FillCover([&](V2 p) { return t.Sample(p.x - ox, p.y - oy); }, [](V2) { return Rgb(255, 255, 255); });
    }
  }
  return c;
}

}  // namespace art
