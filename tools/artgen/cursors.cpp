// The two cursors and the two program icons: 256 colours with a
// transparency mask, so their edges are hard and drawn as dark outlines.
#include "draw.h"

namespace art {

namespace {

// Turns a smooth drawing into hard-edged icon pixels. Pixels that stay hidden keep the zeros from
// resize, both as colour and as mask.
IconImage ToIcon(const Canvas& c, int hotX = 0, int hotY = 0) {
  IconImage im;
  im.w = c.W();
  im.h = c.H();
  im.hotX = hotX;
  im.hotY = hotY;
  im.px.resize(std::size_t(im.w) * im.h);
  im.visible.resize(im.px.size());
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      const Px& q = c.At(x, y);
      std::size_t i = std::size_t(y) * im.w + x;
      // Coverage under one half becomes see-through. This also keeps the division below away from
      // zero.
      if (q.a < 0.5f) continue;
      im.visible[i] = 1;
      // The canvas holds colour multiplied by coverage, so it is divided out again: 150 at 0.75
      // becomes 200. Without this, edge pixels would come out too dark.
      im.px[i] = ToColor({q.r / q.a, q.g / q.a, q.b / q.a});
    }
  return im;
}

// A white-gloved hand, the index finger up; its tip is the hot spot (7, 1).
IconImage Hand() {
  Canvas c(32, 32);
  // The rounded tip starts at 2.6 - 2.25 = 0.35 from the top, so the hot spot pixel (7, 1) lies
  // fully inside the finger.
  auto finger = [](V2 p) { return SdSegment(p, {7.5f, 2.6f}, {7.5f, 14.f}, 2.25f); };
  auto knuckles = [](V2 p) {
    return std::min({SdSegment(p, {11.8f, 11.2f}, {11.8f, 15.f}, 2.15f), SdSegment(p, {16.f, 12.f}, {16.f, 16.f}, 2.1f),
                     SdSegment(p, {20.f, 13.4f}, {20.f, 17.f}, 1.95f)});
  };
  auto palm = [](V2 p) {
    return SdPolygon(p, {{5.3f, 12.f}, {21.8f, 13.5f}, {21.8f, 22.f}, {18.5f, 26.5f}, {7.6f, 26.5f}, {5.3f, 21.f}});
  };
  auto thumb = [](V2 p) { return SdSegment(p, {6.4f, 20.f}, {2.6f, 14.8f}, 2.15f); };
  auto cuff = [](V2 p) { return SdBox(p, {13.f, 28.6f}, {6.6f, 2.4f}, 0.8f); };
  auto hand = [&](V2 p) { return std::min({finger(p), knuckles(p), palm(p), thumb(p)}); };
  auto all = [&](V2 p) { return Union(hand(p), cuff(p)); };
  // The silhouette, grown by one pixel, goes down first in black. The later fills cover its inside
  // and leave the rim as the outline.
  c.Fill([&](V2 p) { return all(p) - 1.f; }, Rgb(0, 0, 0), 1.f, 4);
  auto glove = [](V2 p) {
    // Brightness falls towards the lower right and is halfway at (12, 14).
    float l = Sat(0.5f + (-(p.x - 12.f) * 0.04f - (p.y - 14.f) * 0.03f));
    return Mix(Rgb(200, 200, 206), Rgb(255, 255, 255), l);
  };
  c.Fill(hand, glove, 1.f, 4);
  // Creases between the fingers and along the thumb.
  for (float x : {9.9f, 14.f, 18.f})
    c.Fill([x](V2 p) { return SdSegment(p, {x, 12.4f}, {x, 16.6f}, 0.45f); }, Rgb(90, 90, 96), 1.f, 4);
  c.Fill([](V2 p) { return SdSegment(p, {7.2f, 16.4f}, {9.6f, 19.6f}, 0.45f); }, Rgb(110, 110, 116), 1.f, 4);
  c.Fill(cuff, Bevel(cuff, Rgb(208, 156, 64), 1.5f, 1.2f, 0.4f), 1.f, 4);
  return ToIcon(c, 7, 1);
}

// A golden-brown arrow pointing up and to the left; its tip is (0, 0).
IconImage Arrow() {
  Canvas c(32, 32);
  const std::vector<V2> shape = {{1.0f, 1.0f},   {1.0f, 20.5f}, {5.8f, 16.4f}, {9.6f, 24.6f},
                                 {12.6f, 23.2f}, {8.8f, 15.2f}, {15.2f, 15.2f}};
  auto sd = [&shape](V2 p) { return SdPolygon(p, shape); };
  c.Fill([&](V2 p) { return sd(p) - 1.05f; }, Rgb(36, 18, 4), 1.f, 4);
  c.Fill(
      sd,
      [&](V2 p) {
        float t = Sat((p.x + p.y) / 30.f);
        V3 base = Mix(Rgb(250, 206, 110), Rgb(170, 104, 38), t);
        return Bevel(sd, base, 1.4f, 1.2f, 0.5f)(p);
      },
      1.f, 4);
  return ToIcon(c, 0, 0);
}

// A black figure with raised arms before rays of light.
IconImage Zzz(int size) {
  Canvas c(size, size);
  const float s = float(size);
  const V2 m{0.5f * s, 0.44f * s};
  auto rays = [&](V2 p) {
    V2 d = p - m;
    float r = Len(d);
    float a = std::atan2(d.y, d.x);
    // Wedges as wide as the gaps beside them; fewer at the smallest size.
    float sector = 2.f * kPi / (size <= 16 ? 8.f : 12.f);
    float local = std::fabs(std::remainder(a, sector));
    float wedge = (local - sector * 0.26f) * r;
    return std::max({wedge, r - 0.5f * s + 0.3f, 0.14f * s - r});
  };
  const float line = std::max(0.8f, s / 32.f);
  c.Fill([&](V2 p) { return rays(p) - line; }, Rgb(0, 0, 0), 1.f, 4);
  c.Fill(rays, Rgb(255, 255, 255), 1.f, 4);
  auto figure = [&](V2 p) {
    V2 q{p.x / s, p.y / s};
    float u = 1.f / s;
    float head = SdCircle(q, {0.5f, 0.27f}, 0.085f);
    float body = SdSegment(q, {0.5f, 0.4f}, {0.5f, 0.64f}, 0.075f);
    float arms =
        Union(SdSegment(q, {0.5f, 0.43f}, {0.28f, 0.17f}, 0.05f), SdSegment(q, {0.5f, 0.43f}, {0.72f, 0.17f}, 0.05f));
    float legs =
        Union(SdSegment(q, {0.5f, 0.62f}, {0.36f, 0.93f}, 0.055f), SdSegment(q, {0.5f, 0.62f}, {0.64f, 0.93f}, 0.055f));
    return std::min({head, body, arms, legs}) / u;
  };
  c.Fill([&](V2 p) { return figure(p) - line; }, Rgb(255, 255, 255), 1.f, 4);
  c.Fill(figure, Rgb(0, 0, 0), 1.f, 4);
  return ToIcon(c);
}

}  // namespace

CursorSet MakeCursors() { return {Hand(), Arrow()}; }

std::vector<IconImage> MakeMainIcon() {
  std::vector<IconImage> out;
  for (int size : {16, 32, 48})
    out.push_back(ToIcon(size >= 48 ? ScaledBoard(size) : MiniBoard(size, MiniSkin::Colour, true)));
  return out;
}

std::vector<IconImage> MakeZzzIcon() { return {Zzz(16), Zzz(32), Zzz(48)}; }

}  // namespace art
