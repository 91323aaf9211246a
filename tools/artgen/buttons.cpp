// The picture buttons: rounded glossy buttons with a symbol or a word,
// raised in their up picture and pressed in their down picture. Where a
// button is see-through the platform shows the window's colour, so the
// outline is blended with that colour and looks smooth.
#include "draw.h"

namespace art {

namespace {

using Symbol = std::function<void(Canvas&, V2 centre, bool down)>;

// Draws one face of a button of the given size and hue.
Canvas Face(int w, int h, V3 hue, bool down, const Symbol& symbol) {
  Canvas c(w, h);
  const V2 m{w / 2.f, h / 2.f};
  const float r = h >= 30 ? 9.f : 7.f;
  // The rim reaches the picture's edges: only the rounded corners stay
  // see-through, so no band of the window's colour shows around a button.
  auto outer = [&](V2 p) { return SdBox(p, m, {w / 2.f, h / 2.f}, r); };
  auto face = [&](V2 p) { return SdBox(p, m, {w / 2.f - 1.2f, h / 2.f - 1.2f}, r - 1.2f); };
  // The dark rim: the button sits in a shallow socket.
  c.Fill(
      outer, [&](V2 p) { return Mix(hue * 0.28f, hue * 0.42f, Sat((p.y - 2.f) / h)); }, 1.f, 4);
  c.Fill(
      face,
      [&](V2 p) {
        float t = Sat((p.y - 2.f) / (h - 4.f));
        V3 top = down ? hue * 0.8f : Mix(hue, Grey(255.f), 0.22f);
        V3 bottom = down ? hue * 0.95f : hue * 0.78f;
        V3 base = Mix(top, bottom, t);
        float d = -face(p);
        V2 g = Gradient(face, p);
        const float bw = 2.6f;
        float s = d < bw ? 1.5f * (1.f - d / bw) : 0.f;
        if (down) s = -s * 0.8f;  // pressed: the bevel turns into a hollow
        float nx = g.x * s, ny = g.y * s;
        float shade = HeightShade(nx, ny, 1.f, 0.45f);
        return base * shade + Grey(255.f) * (0.35f * Specular(nx, ny, 1.f, 16.f));
      },
      1.f, 4);
  // A soft gloss over the upper half.
  if (!down) {
    auto gloss = [&](V2 p) { return SdBox(p, {m.x, m.y - h * 0.2f}, {w / 2.f - 4.f, h * 0.26f}, r - 3.5f); };
    c.FillCover([&](V2 p) { return Cover(gloss(p)) * (1.f - Sat((p.y - 3.f) / (h * 0.5f))); }, Flat(Grey(255.f)),
                0.32f);
  } else {
    // The shadow of the socket's upper edge on the pressed face.
    c.FillCover(
        [&](V2 p) {
          return Cover(face(p)) * (1.f - Smooth(0.f, 4.f, -face(p - V2{1.2f, 1.6f})));
        },
        Flat(Grey(0.f)), 0.35f);
  }
  symbol(c, down ? m + V2{1.f, 1.f} : m, down);
  return c;
}

// A symbol or word of a colour with a soft dark shadow below and right.
void Embossed(Canvas& c, const Sdf& sd, V3 colour, V3 shadow, bool down) {
  float so = down ? 0.7f : 1.1f;
  c.Fill([&](V2 p) { return sd(p - V2{so, so}) - 0.3f; }, shadow, 0.55f, 4);
  c.Fill(sd, Bevel(sd, colour, 1.2f, 0.9f, 0.25f, 0.75f), 1.f, 4);
}

void Word(Canvas& c, V2 at, const std::string& word, int px, V3 colour, V3 shadow, bool down) {
  PlacedText t("Liberation Sans:bold", px, word, at.x, at.y);
  float so = down ? 0.8f : 1.2f;
  c.FillCover([&](V2 p) { return t.Cover(p, so, so); }, Flat(shadow), 0.6f);
  c.FillCover([&](V2 p) { return t.Cover(p); },
              [&](V2 p) { return Mix(colour, colour * 0.86f, Sat((p.y - (at.y - 6.f)) / 12.f)); });
}

Symbol Cross() {
  return [](Canvas& c, V2 m, bool down) {
    auto sd = [m](V2 p) {
      return Union(SdSegment(p, m + V2{-6.f, -6.f}, m + V2{6.f, 6.f}, 2.1f),
                   SdSegment(p, m + V2{-6.f, 6.f}, m + V2{6.f, -6.f}, 2.1f));
    };
    Embossed(c, sd, Rgb(252, 248, 244), Rgb(90, 6, 4), down);
  };
}

Symbol Dash() {
  return [](Canvas& c, V2 m, bool down) {
    auto sd = [m](V2 p) { return SdSegment(p, m + V2{-6.5f, 3.f}, m + V2{6.5f, 3.f}, 2.1f); };
    Embossed(c, sd, Rgb(250, 250, 252), Rgb(8, 20, 70), down);
  };
}

Symbol Wrench() {
  return [](Canvas& c, V2 m, bool down) {
    V2 d = V2{1.f, -1.f} * (1.f / std::sqrt(2.f));
    V2 head = m + d * 6.6f, tail = m - d * 7.2f;
    auto sd = [=](V2 p) {
      float shaft = SdSegment(p, tail, head, 2.1f);
      float jaw = SdCircle(p, head, 5.1f);
      // The open mouth of the jaw, facing away from the handle.
      V2 q = Rot(p - head, -std::atan2(d.y, d.x));
      float mouth = SdBox(q, {3.6f, 0.f}, {3.8f, 1.9f}, 0.4f);
      float ring = SdCircle(p, tail, 3.4f);
      float hole = SdCircle(p, tail, 1.4f);
      return Minus(Union(Union(shaft, jaw), ring), Union(mouth, hole));
    };
    c.Fill([&](V2 p) { return sd(p - V2{1.1f, 1.1f}) - 0.3f; }, Rgb(40, 20, 6), 0.55f, 4);
    c.Fill([&](V2 p) { return sd(p) - 0.8f; }, Rgb(36, 26, 20), 1.f, 4);
    c.Fill(sd, Chrome(m + V2{-6.f, -6.f}, m + V2{6.f, 6.f}, Rgb(226, 228, 236)), 1.f, 4);
    (void)down;
  };
}

Symbol List() {
  return [](Canvas& c, V2 m, bool down) {
    auto sd = [m](V2 p) {
      float best = 1e9f;
      for (int i = -1; i <= 1; ++i) {
        float y = m.y + i * 5.5f;
        best = std::min(best, SdBox(p, {m.x - 6.5f, y}, {1.6f, 1.6f}, 0.5f));
        best = std::min(best, SdSegment(p, {m.x - 2.6f, y}, {m.x + 7.4f, y}, 1.3f));
      }
      return best;
    };
    Embossed(c, sd, Rgb(252, 240, 214), Rgb(50, 24, 8), down);
  };
}

// A raised hand, palm to the viewer: stop.
Symbol Hand() {
  return [](Canvas& c, V2 m, bool down) {
    auto sd = [m](V2 p) {
      float palm = SdBox(p, m + V2{0.5f, 3.5f}, {5.2f, 4.6f}, 2.6f);
      const float xs[4] = {-4.f, -1.2f, 1.7f, 4.5f};
      const float tops[4] = {-6.f, -8.2f, -7.8f, -5.4f};
      float fingers = 1e9f;
      for (int i = 0; i < 4; ++i)
        fingers = std::min(fingers, SdSegment(p, m + V2{xs[i] + 0.4f, 1.f}, m + V2{xs[i] + 0.4f, tops[i]}, 1.25f));
      float thumb = SdSegment(p, m + V2{-4.f, 5.f}, m + V2{-8.2f, 0.2f}, 1.35f);
      return Union(Union(palm, fingers), thumb);
    };
    c.Fill([&](V2 p) { return sd(p - V2{1.f, 1.f}) - 0.3f; }, Rgb(90, 20, 0), 0.5f, 4);
    c.Fill([&](V2 p) { return sd(p) - 0.75f; }, Rgb(96, 30, 8), 1.f, 4);
    c.Fill(sd, Bevel(sd, Rgb(255, 246, 234), 1.2f, 0.8f, 0.2f, 0.7f), 1.f, 4);
    (void)down;
  };
}

Symbol Text(const std::string& word, int px, V3 colour, V3 shadow) {
  return [=](Canvas& c, V2 m, bool down) { Word(c, m, word, px, colour, shadow, down); };
}

struct Spec {
  const char* name;
  int w, h;
  V3 hue;
  std::uint32_t key;
  bool twoFrames;  // an up picture with the normal and the grey face
  Symbol symbol;
};

}  // namespace

std::vector<Picture> MakeButtons() {
  const V3 red = Rgb(214, 42, 36), blue = Rgb(46, 98, 212), green = Rgb(52, 166, 62), brown = Rgb(156, 100, 54),
           orange = Rgb(238, 92, 32), gold = Rgb(236, 186, 72), pink = Rgb(238, 128, 172);
  const V3 white = Rgb(255, 255, 252), darkBrown = Rgb(70, 38, 8);
  const Spec specs[] = {
      {"AUS", 33, 33, red, 0x00FFFF, false, Cross()},
      {"MINI", 33, 33, blue, 0x00FFFF, false, Dash()},
      {"STRT", 68, 33, green, 0x00FFFF, true, Text("Start", 17, white, Rgb(10, 60, 14))},
      {"WERK", 33, 33, brown, 0x00FF00, true, Wrench()},
      {"LISTE", 33, 33, brown, 0x0000FF, false, List()},
      {"NO", 33, 33, orange, 0x00FF00, false, Hand()},
      {"OK2", 68, 33, gold, 0x00FF00, true, Text("OK", 18, darkBrown, Rgb(255, 232, 170))},
      {"LOESCH", 102, 33, gold, 0x00FF00, true, Text("L\xC3\xB6schen", 17, darkBrown, Rgb(255, 232, 170))},
      {"OK", 68, 33, gold, 0x00FF00, false, Text("OK", 18, darkBrown, Rgb(255, 232, 170))},
      {"JA", 68, 33, green, 0x00FFFF, false, Text("JA", 18, white, Rgb(10, 60, 14))},
      {"NEIN", 68, 33, pink, 0x00FFFF, false, Text("NEIN", 17, white, Rgb(120, 20, 60))},
  };
  std::vector<Picture> out;
  for (const Spec& s : specs) {
    Canvas up = Face(s.w, s.h, s.hue, false, s.symbol);
    Canvas down = Face(s.w, s.h, s.hue, true, s.symbol);
    const std::string base = s.name;
    Picture upPic = ToPicture(up, "form", base + "_UP", s.key, KeyRule::TopLeft, Edge::OverBackground);
    if (s.twoFrames) {
      Canvas grey = up;
      // Disabled: the same drawing in grey, flatter and a little lighter.
      ToGrey(grey, 6.f, 0.74f);
      Picture greyPic = ToPicture(grey, "form", base + "_UP", s.key, KeyRule::TopLeft, Edge::OverBackground);
      upPic = SideBySide(upPic, greyPic, base + "_UP");
    }
    out.push_back(upPic);
    out.push_back(ToPicture(down, "form", base + "_DOWN", s.key, KeyRule::TopLeft, Edge::OverBackground));
  }
  return out;
}

}  // namespace art
