// Small drawing helpers shared by the icons, switches and buttons.
#pragma once

#include "art.h"
#include "text.h"

namespace art {

// A shape lit as a raised plate: a rounded bevel of `width` pixels at its
// edge catches the light on the upper left.
inline Paint Bevel(Sdf sd, V3 base, float width = 2.f, float strength = 1.4f, float spec = 0.45f,
                   float ambient = 0.35f) {
  return [=](V2 p) {
    float t = -sd(p);
    V2 g = Gradient(sd, p);
    float s = t < width ? strength * (1.f - Sat(t / width)) : 0.f;
    float nx = g.x * s, ny = g.y * s;
    float shade = HeightShade(nx, ny, 1.f, ambient);
    return base * shade + Grey(255.f) * (spec * Specular(nx, ny, 1.f, 20.f));
  };
}

// A sphere or dome of radius r around c.
inline Paint Dome(V2 c, float r, V3 base, float spec = 0.7f, float ambient = 0.25f, float power = 24.f) {
  return [=](V2 p) {
    float rx = (p.x - c.x) / r, ry = (p.y - c.y) / r;
    float k = rx * rx + ry * ry;
    if (k > 1.f) {
      rx /= std::sqrt(k);
      ry /= std::sqrt(k);
      k = 1.f;
    }
    float nz = std::sqrt(1.f - k);
    float diff = std::max(0.f, Lambert(rx, ry, nz));
    return base * (ambient + (1.f - ambient) * 1.15f * diff) + Grey(255.f) * (spec * Specular(rx, ry, nz, power));
  };
}

// Polished metal along a direction: bands of light and dark.
inline Paint Chrome(V2 a, V2 b, V3 tint = Rgb(210, 214, 222)) {
  return [=](V2 p) {
    V2 d = b - a;
    float t = Sat(Dot(p - a, d) / Dot(d, d));
    float band = 0.55f + 0.45f * std::cos(t * 2.f * kPi * 1.1f + 0.6f);
    return tint * (0.35f + 0.75f * band);
  };
}

inline Paint Flat(V3 c) {
  return [c](V2) { return c; };
}

// Fills a shape and gives it an outline `w` pixels wide outside it.
inline void Outlined(Canvas& c, const Sdf& sd, const Paint& paint, V3 outline, float w = 1.f, int ss = 4) {
  c.Fill([&](V2 p) { return sd(p) - w; }, outline, 1.f, ss);
  c.Fill(sd, paint, 1.f, ss);
}

// Text placed with its ink centred on (cx, cy), snapped to whole pixels so
// the hinted glyphs stay crisp.
struct PlacedText {
  TextMask m;
  int ox = 0, oy = 0;
  PlacedText(const std::string& family, int px, const std::string& utf8, float cx, float cy)
      : m(RenderText(family, px, utf8)) {
    ox = int(std::lround(cx - m.w / 2.f));
    oy = int(std::lround(cy - m.h / 2.f));
  }
  float Cover(V2 p, float dx = 0, float dy = 0) const { return m.Sample(p.x - ox - dx, p.y - oy - dy); }
};

// Colour and grey at once: the grey face is the same drawing in grey.
inline void ToGrey(Canvas& c, float lift = 0.f, float contrast = 1.f) {
  c.Map([=](V3 col, V2) { return Greyed(col, lift, contrast); });
}

}  // namespace art
