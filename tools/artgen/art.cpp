#include "art.h"

namespace art {

std::uint32_t AvoidKey(std::uint32_t c, std::uint32_t key) {
  if (c != key) return c;
  // Move the channel that has room by one step.
  std::uint32_t g = (c >> 8) & 0xFF;
  // Only green moves, so no borrow or carry reaches another channel: 0x00FF00 becomes 0x00FE00,
  // 0x0000FF becomes 0x0001FF.
  return g > 0 ? c - 0x100 : c + 0x100;
}

Picture ToPicture(const Canvas& c, const std::string& folder, const std::string& name, std::uint32_t key, KeyRule rule,
                  Edge edge, std::uint32_t background) {
  Picture p;
  p.folder = folder;
  p.name = name;
  p.w = c.W();
  p.h = c.H();
  p.rule = rule;
  p.key = key;
  p.px.resize(std::size_t(p.w) * p.h);
  p.visible.resize(p.px.size());
  const V3 bg = FromColor(background);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const Px& q = c.At(x, y);
      std::size_t i = std::size_t(y) * p.w + x;
      bool shown = edge == Edge::Hard ? q.a >= 0.5f : q.a >= 0.2f;
      if (!shown) {
        p.px[i] = key;
        continue;
      }
      V3 col;
      if (edge == Edge::Hard || q.a >= 0.999f) {
        col = {q.r / q.a, q.g / q.a, q.b / q.a};
      } else {
        col = V3{q.r, q.g, q.b} + bg * (1.f - q.a);
      }
      p.px[i] = AvoidKey(ToColor(col), key);
      p.visible[i] = 1;
    }
  return p;
}

Picture SideBySide(const Picture& a, const Picture& b, const std::string& name) {
  // Height, key and rule come from a, so b must share its key and be no shorter.
  Picture p = a;
  p.name = name;
  p.w = a.w + b.w;
  p.px.assign(std::size_t(p.w) * p.h, a.key);
  p.visible.assign(p.px.size(), 0);
  for (int y = 0; y < p.h; ++y) {
    for (int x = 0; x < a.w; ++x) {
      p.px[std::size_t(y) * p.w + x] = a.At(x, y);
      p.visible[std::size_t(y) * p.w + x] = a.Visible(x, y);
    }
    for (int x = 0; x < b.w; ++x) {
      p.px[std::size_t(y) * p.w + a.w + x] = b.At(x, y);
      p.visible[std::size_t(y) * p.w + a.w + x] = b.Visible(x, y);
    }
  }
  return p;
}

}  // namespace art
