// The switches of the options panel, the option icons beside the board,
// the prohibition sign and the small arrow. They are drawn transparent
// over textures, so their silhouettes have hard edges (every edge pixel
// is the shape's own dark outline) and only the inside is smoothed.
#include "draw.h"

namespace art {

namespace {

// Speaker, Note and Clock lay this colour first, under the union of their parts grown by about a
// pixel. Later fills cover the middle, and the rim they leave bare is the outline, so a part moved
// or added must also go into that union.
const V3 kInk = Rgb(34, 22, 14);  // the dark outline of most icons

// Turns the sample point back by the angle instead of turning the ellipse, so the plain ellipse at
// the origin can be measured. A turn keeps lengths, so the distance stays valid for outlines and
// bevels.
float SdRotEllipse(V2 p, V2 c, V2 radii, float angle) {
  V2 q = Rot(p - c, -angle);
  return SdEllipse(q, {0, 0}, radii);
}

// An arc of radius r around c, opening towards +x by +-half radians.
float SdArc(V2 p, V2 c, float r, float half, float hw) {
  // The angle from atan2 runs from -pi to pi with 0 along +x, so one fabs test covers both halves
  // of the arc. Inside that wedge the nearest point lies on the circle itself. At the centre the
  // angle is 0, and the result is r - hw.
  V2 d = p - c;
  float a = std::atan2(d.y, d.x);
  if (std::fabs(a) <= half) return std::fabs(Len(d) - r) - hw;
  // Outside the wedge the nearest point is one of the two ends. Taking the distance to an end less
  // hw gives the stroke round caps.
  V2 e1 = c + V2{std::cos(half), std::sin(half)} * r;
  V2 e2 = c + V2{std::cos(half), -std::sin(half)} * r;
  return std::min(Len(p - e1), Len(p - e2)) - hw;
}

// r reaches to the corners, not to the flats. Switch passes a turn of pi/6, which puts corners at
// 30, 90, 150 degrees and so on: one points straight up, one straight down, and the left and right
// sides are vertical.
std::vector<V2> Hexagon(V2 c, float r, float turn) {
  std::vector<V2> v;
  for (int i = 0; i < 6; ++i) {
    float a = turn + i * kPi / 3.f;
    v.push_back(c + V2{std::cos(a), std::sin(a)} * r);
  }
  return v;
}

// --- The toggle switch: a dark plate with two screws, a chrome nut and a
// chrome lever with a red knob. pos -1: lever up, 0: level (pointing at
// the viewer), 1: down.
Picture Switch(const std::string& name, int pos) {
  Canvas c(43, 33);
  const V2 m{21.5f, 16.5f};
  auto plate = [m](V2 p) { return SdBox(p, m, {19.9f, 14.9f}, 5.5f); };
  Outlined(
      c, plate,
      [&](V2 p) {
        float t = Sat((p.y - 1.f) / 31.f);
        V3 base = Mix(Rgb(62, 56, 52), Rgb(34, 30, 28), t);
        return Bevel(plate, base, 2.2f, 1.7f, 0.35f)(p);
      },
      Rgb(16, 12, 10), 0.9f);
  // A faint engraved frame on the plate.
  c.Fill([&](V2 p) { return Stroke(SdBox(p, m, {16.6f, 11.6f}, 3.5f), 0.45f); }, Rgb(24, 20, 18), 0.6f, 4);
  for (float sx : {6.f, 37.f}) {
    V2 s{sx, 16.5f};
    c.Fill([&](V2 p) { return SdCircle(p, s, 3.0f); }, Rgb(20, 16, 14), 1.f, 4);
    c.Fill([&](V2 p) { return SdCircle(p, s, 2.3f); }, Dome(s, 2.3f, Rgb(178, 178, 184), 0.8f), 1.f, 4);
    V2 d = Rot({1.f, 0.f}, 0.6f) * 1.7f;
    c.Fill([&](V2 p) { return SdSegment(p, s - d, s + d, 0.42f); }, Rgb(40, 38, 40), 1.f, 4);
  }
  // The nut.
  std::vector<V2> hex = Hexagon(m, 6.4f, kPi / 6.f);
  auto nut = [&hex](V2 p) { return SdPolygon(p, hex); };
  Outlined(c, nut, Bevel(nut, Rgb(176, 178, 186), 1.6f, 1.6f, 0.6f), Rgb(22, 20, 20), 0.7f);
  c.Fill([&](V2 p) { return SdCircle(p, m, 3.7f); }, Rgb(34, 32, 34), 1.f, 4);
  if (pos == 0) {
    // Seen end on: the collar and the knob straight at the viewer.
    c.Fill([&](V2 p) { return SdCircle(p - V2{1.2f, 1.4f}, m, 5.f); }, Rgb(0, 0, 0), 0.35f, 4);
    Outlined(
        c, [&](V2 p) { return SdCircle(p, m, 4.9f); }, Dome(m, 4.9f, Rgb(196, 198, 206), 0.6f), Rgb(20, 18, 18), 0.6f);
    Outlined(
        c, [&](V2 p) { return SdCircle(p, m, 3.6f); }, Dome(m, 3.6f, Rgb(206, 36, 26), 0.9f), Rgb(70, 8, 4), 0.5f);
  } else {
    const float dir = float(pos);
    V2 tip{m.x, m.y + dir * 11.6f};
    auto lever = [&](V2 p) {
      // Wider at the nut, slimmer towards the knob.
      float t = Sat((p.y - m.y) * dir / 11.6f);
      return SdSegment(p, m, tip, 2.3f - 0.8f * t);
    };
    c.Fill([&](V2 p) { return lever(p - V2{1.5f, 1.6f}); }, Rgb(0, 0, 0), 0.4f, 4);
    Outlined(c, lever, Chrome({m.x - 2.3f, 0}, {m.x + 2.3f, 0}), Rgb(20, 18, 18), 0.7f);
    c.Fill([&](V2 p) { return SdCircle(p - V2{1.3f, 1.5f}, tip, 3.6f); }, Rgb(0, 0, 0), 0.35f, 4);
    Outlined(
        c, [&](V2 p) { return SdCircle(p, tip, 3.6f); }, Dome(tip, 3.6f, Rgb(206, 36, 26), 0.9f), Rgb(70, 8, 4), 0.6f);
  }
  return ToPicture(c, "bitmap", name, kOrange, KeyRule::BottomLeft);
}

// --- A loudspeaker with three waves.
Picture Speaker(const std::string& name, bool grey) {
  Canvas c(33, 32);
  auto box = [](V2 p) { return SdBox(p, {7.5f, 16.f}, {3.4f, 5.2f}, 1.2f); };
  const std::vector<V2> cone = {{10.5f, 11.f}, {18.5f, 4.f}, {18.5f, 28.f}, {10.5f, 21.f}};
  auto coneSd = [&cone](V2 p) { return SdPolygon(p, cone); };
  auto body = [&](V2 p) { return Union(box(p), coneSd(p)) - 0.3f; };
  c.Fill([&](V2 p) { return body(p) - 1.1f; }, kInk, 1.f, 4);
  c.Fill(box, Bevel(box, Rgb(84, 90, 108), 1.5f, 1.5f, 0.5f), 1.f, 4);
  c.Fill(
      coneSd,
      [&](V2 p) {
        float t = Sat((p.y - 4.f) / 24.f);
        V3 base = Mix(Rgb(250, 208, 92), Rgb(206, 142, 40), t);
        return Bevel(coneSd, base, 1.6f, 1.4f, 0.55f)(p);
      },
      1.f, 4);
  // The rim of the cone.
  c.Fill([](V2 p) { return SdSegment(p, {18.2f, 4.6f}, {18.2f, 27.4f}, 0.7f); }, Rgb(120, 76, 20), 1.f, 4);
  for (float r : {5.8f, 9.6f, 13.4f}) {
    float half = 0.62f + 0.06f * (r - 5.8f) / 3.8f;
    auto wave = [r, half](V2 p) { return SdArc(p, {18.5f, 16.f}, r, half, 1.05f); };
    c.Fill([&](V2 p) { return wave(p) - 0.95f; }, kInk, 1.f, 4);
    c.Fill(wave, Flat(Rgb(255, 238, 150)), 1.f, 4);
  }
  if (grey) ToGrey(c, -8.f, 0.8f);
  return ToPicture(c, "bitmap", name, 0x00FF00, KeyRule::BottomLeft);
}

// --- Two beamed quavers in gold.
Picture Note(const std::string& name, bool grey) {
  Canvas c(33, 33);
  auto head1 = [](V2 p) { return SdRotEllipse(p, {9.4f, 25.2f}, {4.7f, 3.4f}, -0.42f); };
  auto head2 = [](V2 p) { return SdRotEllipse(p, {23.4f, 22.2f}, {4.7f, 3.4f}, -0.42f); };
  auto stems = [](V2 p) {
    // The second stem stands 14 pixels to the right, as its head does, and both its head and its
    // top sit about 3 pixels higher.
    return Union(SdSegment(p, {13.3f, 24.f}, {13.3f, 6.5f}, 1.05f), SdSegment(p, {27.3f, 21.f}, {27.3f, 3.6f}, 1.05f));
  };
  // The ends are flush with the outer edges of the stems: 13.3 - 1.05 = 12.25 and 27.3 + 1.05 =
  // 28.35. Moving a stem or changing its width means moving these corners too.
  const std::vector<V2> beam = {{12.25f, 5.2f}, {28.35f, 2.2f}, {28.35f, 7.f}, {12.25f, 10.f}};
  auto beamSd = [&beam](V2 p) { return SdPolygon(p, beam); };
  auto all = [&](V2 p) { return std::min({head1(p), head2(p), stems(p), beamSd(p)}); };
  c.Fill([&](V2 p) { return all(p) - 1.1f; }, kInk, 1.f, 4);
  auto gold = [&](V2 p) {
    float t = Sat((p.y - 2.f) / 28.f);
    V3 base = Mix(Rgb(255, 222, 96), Rgb(214, 146, 28), t);
    // The bevel follows the union of all the parts, not each part alone, so heads, stems and beam
    // look cast in one piece with no seams where they overlap.
    return Bevel(all, base, 1.5f, 1.5f, 0.7f)(p);
  };
  c.Fill(all, gold, 1.f, 4);
  if (grey) ToGrey(c, -10.f, 0.8f);
  return ToPicture(c, "bitmap", name, 0x336699, KeyRule::BottomLeft);
}

// --- A dog's head seen from the front: floppy ears, tan face, cream
// muzzle, black nose and a pink tongue.
Picture Dog(const std::string& name, bool grey, std::uint32_t key) {
  Canvas c(33, 33);
  auto earL = [](V2 p) { return SdRotEllipse(p, {6.6f, 15.f}, {4.3f, 9.3f}, 0.38f); };
  auto earR = [](V2 p) { return SdRotEllipse(p, {26.4f, 15.f}, {4.3f, 9.3f}, -0.38f); };
  auto head = [](V2 p) { return SdEllipse(p, {16.5f, 14.8f}, {9.8f, 10.2f}); };
  auto muzzle = [](V2 p) { return SdEllipse(p, {16.5f, 22.6f}, {6.9f, 5.3f}); };
  auto tongue = [](V2 p) { return SdEllipse(p, {16.5f, 28.1f}, {2.6f, 2.4f}); };
  auto all = [&](V2 p) { return std::min({earL(p), earR(p), head(p), muzzle(p), tongue(p)}); };
  const V3 line = Rgb(52, 30, 16);
  c.Fill([&](V2 p) { return all(p) - 1.f; }, line, 1.f, 4);
  Outlined(c, tongue, Dome({16.f, 27.5f}, 3.f, Rgb(232, 96, 112), 0.4f), line, 0.6f);
  c.Fill(earL, Bevel(earL, Rgb(112, 64, 32), 2.f, 1.2f, 0.2f), 1.f, 4);
  c.Fill(earR, Bevel(earR, Rgb(112, 64, 32), 2.f, 1.2f, 0.2f), 1.f, 4);
  Outlined(c, head, Dome({15.f, 13.f}, 12.f, Rgb(214, 156, 88), 0.25f, 0.45f), line, 0.6f);
  // A lighter blaze between the eyes.
  c.Fill([](V2 p) { return SdRotEllipse(p, {16.5f, 12.f}, {2.f, 5.f}, 0.f); }, Rgb(236, 196, 140), 0.7f, 4);
  Outlined(c, muzzle, Dome({15.5f, 21.f}, 8.f, Rgb(248, 232, 204), 0.2f, 0.55f), Rgb(150, 104, 64), 0.5f);
  // Mouth: a short line from the nose, parting into two curves.
  c.Fill([](V2 p) { return SdSegment(p, {16.5f, 20.5f}, {16.5f, 23.4f}, 0.45f); }, line, 1.f, 4);
  c.Fill([](V2 p) { return SdArc(Rot(p - V2{13.9f, 22.2f}, -1.5708f), {0, 0}, 2.6f, 0.9f, 0.45f); }, line, 1.f, 4);
  c.Fill([](V2 p) { return SdArc(Rot(p - V2{19.1f, 22.2f}, -1.5708f), {0, 0}, 2.6f, 0.9f, 0.45f); }, line, 1.f, 4);
  // Nose and eyes.
  auto nose = [](V2 p) { return SdEllipse(p, {16.5f, 19.4f}, {3.2f, 2.3f}); };
  c.Fill(nose, Dome({16.f, 18.6f}, 3.4f, Rgb(30, 24, 24), 0.9f, 0.5f), 1.f, 4);
  for (float ex : {12.f, 21.f}) {
    V2 e{ex, 13.6f};
    c.Fill([&](V2 p) { return SdCircle(p, e, 2.f); }, Rgb(26, 16, 10), 1.f, 4);
    c.Fill([&](V2 p) { return SdCircle(p, e + V2{-0.6f, -0.7f}, 0.7f); }, Rgb(250, 250, 250), 0.9f, 4);
    // Brows.
    c.Fill([&](V2 p) { return SdEllipse(p, e + V2{0.f, -3.2f}, {1.6f, 0.8f}); }, Rgb(170, 110, 56), 0.8f, 4);
  }
  if (grey) ToGrey(c, -6.f, 0.85f);
  return ToPicture(c, "bitmap", name, key, KeyRule::BottomLeft);
}

// --- An alarm clock with two bells, a hammer between them and two feet.
Picture Clock(const std::string& name, bool grey) {
  Canvas c(30, 33);
  const V2 m{15.f, 18.6f};
  auto bellL = [](V2 p) { return Inter(SdCircle(p, {6.f, 7.2f}, 4.6f), -SdCircle(p, {8.2f, 9.6f}, 3.2f)); };
  auto bellR = [](V2 p) { return Inter(SdCircle(p, {24.f, 7.2f}, 4.6f), -SdCircle(p, {21.8f, 9.6f}, 3.2f)); };
  auto hammer = [](V2 p) {
    return Union(SdSegment(p, {15.f, 8.2f}, {15.f, 4.2f}, 0.8f), SdCircle(p, {15.f, 3.4f}, 1.7f));
  };
  auto legs = [](V2 p) {
    return Union(SdSegment(p, {8.6f, 26.f}, {5.4f, 31.f}, 1.3f), SdSegment(p, {21.4f, 26.f}, {24.6f, 31.f}, 1.3f));
  };
  auto body = [m](V2 p) { return SdCircle(p, m, 10.6f); };
  auto all = [&](V2 p) { return std::min({bellL(p), bellR(p), hammer(p), legs(p), body(p)}); };
  c.Fill([&](V2 p) { return all(p) - 1.f; }, kInk, 1.f, 4);
  c.Fill(legs, Flat(Rgb(70, 60, 56)), 1.f, 4);
  const V3 brass = Rgb(236, 196, 78);
  c.Fill(bellL, Dome({5.f, 5.8f}, 5.2f, brass, 0.8f), 1.f, 4);
  c.Fill(bellR, Dome({23.f, 5.8f}, 5.2f, brass, 0.8f), 1.f, 4);
  c.Fill(hammer, Dome({14.5f, 3.f}, 3.f, Rgb(190, 190, 196), 0.7f), 1.f, 4);
  c.Fill(body, Dome(m + V2{-1.f, -1.f}, 11.5f, Rgb(214, 40, 34), 0.7f, 0.3f), 1.f, 4);
  // Chrome bezel and the face.
  c.Fill([m](V2 p) { return Stroke(SdCircle(p, m, 8.6f), 0.9f); }, Chrome(m + V2{-7, -7}, m + V2{7, 7}), 1.f, 4);
  c.Fill([m](V2 p) { return SdCircle(p, m, 7.7f); },
         [m](V2 p) { return Mix(Rgb(255, 252, 240), Rgb(226, 220, 204), Sat((Len(p - m) - 3.f) / 5.f)); }, 1.f, 4);
  for (int i = 0; i < 12; ++i) {
    float a = i * kPi / 6.f;
    V2 d{std::cos(a), std::sin(a)};
    float inner = (i % 3 == 0) ? 5.3f : 6.1f;
    c.Fill([&](V2 p) { return SdSegment(p, m + d * inner, m + d * 6.9f, 0.42f); }, Rgb(60, 50, 46), 1.f, 4);
  }
  // Ten past ten.
  V2 hourTip = m + V2{std::cos(-2.62f), std::sin(-2.62f)} * 4.2f;
  V2 minTip = m + V2{std::cos(-0.52f), std::sin(-0.52f)} * 6.f;
  c.Fill([&](V2 p) { return SdSegment(p, m, hourTip, 0.75f); }, Rgb(30, 26, 26), 1.f, 4);
  c.Fill([&](V2 p) { return SdSegment(p, m, minTip, 0.55f); }, Rgb(30, 26, 26), 1.f, 4);
  c.Fill([m](V2 p) { return SdCircle(p, m, 1.1f); }, Rgb(200, 30, 24), 1.f, 4);
  if (grey) ToGrey(c, -8.f, 0.85f);
  return ToPicture(c, "bitmap", name, 0x00FF00, KeyRule::BottomLeft);
}

// --- A golden digit on a dark tile.
Picture Digit(const std::string& name, char digit) {
  Canvas c(33, 33);
  const V2 m{16.5f, 16.5f};
  auto tile = [m](V2 p) { return SdBox(p, m, {14.6f, 14.6f}, 6.f); };
  Outlined(c, tile, Bevel(tile, Rgb(64, 44, 28), 2.f, 1.4f, 0.3f), Rgb(20, 12, 8), 0.9f);
  // A thin golden frame.
  c.Fill([m](V2 p) { return Stroke(SdBox(p, m, {12.4f, 12.4f}, 4.5f), 0.7f); }, Rgb(214, 164, 70), 0.9f, 4);
  PlacedText t("Liberation Sans:bold", 27, std::string(1, digit), 16.5f, 16.5f);
  // The shifted dark copy has to go first, so that the golden digit covers all but its edge.
  c.FillCover([&](V2 p) { return t.Cover(p, 1.f, 1.f); }, Flat(Rgb(10, 6, 4)), 0.8f);
  c.FillCover([&](V2 p) { return t.Cover(p); },
              [](V2 p) {
                float k = Sat((p.y - 5.f) / 23.f);
                return Mix(Rgb(255, 230, 120), Rgb(220, 150, 36), k);
              });
  // A bright upper edge on the strokes.
  c.FillCover([&](V2 p) { return t.Cover(p) * (1.f - t.Cover(p, -0.8f, -0.8f)); }, Flat(Rgb(255, 246, 200)), 0.6f);
  return ToPicture(c, "bitmap", name, 0x336699, KeyRule::BottomLeft);
}

// --- The speed dials: a chrome bezel, a cream face with ticks along a
// three-quarter arc, and a needle with the speed written below it, or a
// play triangle.
Picture Dial(const std::string& name, int kind) {
  Canvas c(33, 33);
  const V2 m{16.5f, 16.5f};
  auto bezel = [m](V2 p) { return SdCircle(p, m, 15.2f); };
  Outlined(c, bezel, Chrome({3.f, 3.f}, {30.f, 30.f}, Rgb(214, 216, 224)), kInk, 0.9f);
  auto face = [m](V2 p) { return SdCircle(p, m, 12.6f); };
  c.Fill([m](V2 p) { return SdCircle(p, m, 13.3f); }, Rgb(40, 36, 34), 1.f, 4);
  c.Fill(
      face, [m](V2 p) { return Mix(Rgb(252, 248, 234), Rgb(214, 206, 186), Sat((Len(p - m) - 5.f) / 8.f)); }, 1.f, 4);
  const float a0 = 0.75f * kPi, sweep = 1.5f * kPi;
  for (int i = 0; i <= 10; ++i) {
    float a = a0 + sweep * i / 10.f;
    V2 d{std::cos(a), std::sin(a)};
    bool major = i % 5 == 0;
    V3 col = i >= 8 ? Rgb(200, 40, 30) : Rgb(50, 44, 40);
    c.Fill([&](V2 p) { return SdSegment(p, m + d * (major ? 8.6f : 9.8f), m + d * 11.4f, major ? 0.6f : 0.42f); }, col,
           1.f, 4);
  }
  if (kind == 1) {
    const std::vector<V2> tri = {{12.6f, 10.2f}, {12.6f, 22.8f}, {23.4f, 16.5f}};
    auto play = [&tri](V2 p) { return SdPolygon(p, tri) + 0.6f; };
    c.Fill([&](V2 p) { return play(p) - 0.9f; }, Rgb(16, 60, 20), 1.f, 4);
    c.Fill(play, Bevel(play, Rgb(52, 186, 70), 1.6f, 1.6f, 0.6f), 1.f, 4);
  } else {
    PlacedText t("Liberation Sans:bold", kind == 0 ? 9 : 8, kind == 0 ? "30" : "100", 16.5f, 23.f);
    c.FillCover([&](V2 p) { return t.Cover(p); }, Flat(Rgb(44, 36, 32)));
    float frac = kind == 0 ? 0.22f : 0.94f;
    float a = a0 + sweep * frac;
    V2 tip = m + V2{std::cos(a), std::sin(a)} * 10.6f;
    V2 tail = m - V2{std::cos(a), std::sin(a)} * 2.5f;
    c.Fill([&](V2 p) { return SdSegment(p - V2{0.8f, 0.9f}, tail, tip, 0.7f); }, Rgb(0, 0, 0), 0.25f, 4);
    c.Fill([&](V2 p) { return SdSegment(p, tail, tip, 0.72f); }, Rgb(210, 34, 24), 1.f, 4);
    c.Fill([m](V2 p) { return SdCircle(p, m, 2.f); }, Dome(m, 2.f, Rgb(60, 56, 56), 0.8f), 1.f, 4);
  }
  return ToPicture(c, "bitmap", name, 0x00FFFF, KeyRule::BottomLeft);
}

Picture SmallBoard(const std::string& name, MiniSkin skin) {
  // A keyed bitmap can only show or hide a pixel, so this passes false where the desktop PNGs,
  // which carry alpha, pass true for soft edges.
  Canvas c = MiniBoard(33, skin, false);
  return ToPicture(c, "bitmap", name, 0x336699, KeyRule::BottomLeft);
}

// --- The red prohibition sign laid over a wrongly pressed field: a ring
// and a bar, the middle left open so the field shows through.
Picture Sign() {
  Canvas c(42, 42);
  const V2 m{21.f, 21.f};
  // Scaled to length 1, so the factors below are true pixel distances along the diagonal from
  // upper left to lower right.
  V2 d = V2{1.f, 1.f} * (1.f / std::sqrt(2.f));
  auto ring = [m](V2 p) { return Stroke(SdCircle(p, m, 17.4f), 3.1f); };
  // The round caps would reach 16 + 3 = 19 pixels from the centre. The circle trims them to 17, so
  // the bar ends within the ring.
  auto bar = [m, d](V2 p) { return Inter(SdSegment(p, m - d * 16.f, m + d * 16.f, 3.f), SdCircle(p, m, 17.f)); };
  auto sign = [&](V2 p) { return Union(ring(p), bar(p)); };
  c.Fill([&](V2 p) { return sign(p) - 0.9f; }, Rgb(96, 6, 6), 1.f, 4);
  c.Fill(sign, Bevel(sign, Rgb(222, 30, 28), 1.8f, 1.5f, 0.6f), 1.f, 4);
  return ToPicture(c, "form", "SCHILD", 0xFFFFFF, KeyRule::BottomLeft);
}

// --- The small brown arrow pointing down to the switches.
Picture Arrow() {
  Canvas c(13, 14);
  const std::vector<V2> shape = {{4.4f, 0.9f},  {8.6f, 0.9f}, {8.6f, 6.6f}, {11.9f, 6.6f},
                                 {6.5f, 12.9f}, {1.1f, 6.6f}, {4.4f, 6.6f}};
  auto sd = [&shape](V2 p) { return SdPolygon(p, shape); };
  c.Fill([&](V2 p) { return sd(p) - 1.15f; }, Rgb(52, 26, 8), 1.f, 4);
  c.Fill([&](V2 p) { return sd(p) - 0.25f; }, Bevel(sd, Rgb(132, 68, 26), 1.3f, 1.4f, 0.45f), 1.f, 4);
  return ToPicture(c, "form", "PFL", 0x336699, KeyRule::BottomLeft);
}

}  // namespace

// Names must be unique across all the Make functions: MakeCatalogue stores pictures by name, so a
// later one would replace an earlier one, and Write uses the name for the .bmp file.
std::vector<Picture> MakeIcons() {
  return {
      Switch("SCHO", -1),
      Switch("MITT", 0),
      Switch("SCHU", 1),
      Speaker("LS2", false),
      Speaker("LSP", true),
      Note("NOT", false),
      Note("NO2", true),
      Dog("HND", false, 0x00FF00),
      Dog("HN2", true, 0x1BFF1B),
      Clock("WCK", false),
      Clock("WCKG", true),
      Digit("ZL4", '4'),
      Digit("ZL5", '5'),
      Dial("UHR", 0),
      Dial("UH2", 1),
      Dial("UH3", 2),
      SmallBoard("SYMF", MiniSkin::Colour),
      SmallBoard("SYMG", MiniSkin::Digits4),
      SmallBoard("SYM5", MiniSkin::Digits5),
      Sign(),
      Arrow(),
  };
}

}  // namespace art
