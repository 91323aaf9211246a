#include "raster.h"

namespace art {

float SdPolygon(V2 p, const std::vector<V2>& v) {
  float d = Dot(p - v[0], p - v[0]);
  float s = 1.f;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    V2 e = v[j] - v[i];
    V2 w = p - v[i];
    V2 b = w - e * Sat(Dot(w, e) / Dot(e, e));
    d = std::min(d, Dot(b, b));
    bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

namespace {
// Lays a colour of the given coverage over a pixel.
void Over(Px& px, const V3& col, float cov) {
  px.r = col.r * cov + px.r * (1 - cov);
  px.g = col.g * cov + px.g * (1 - cov);
  px.b = col.b * cov + px.b * (1 - cov);
  px.a = cov + px.a * (1 - cov);
}
}  // namespace

void Canvas::Fill(const Sdf& shape, const Paint& paint, float opacity, int ss) {
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      float cov;
      V2 c{x + 0.5f, y + 0.5f};
      if (ss <= 1) {
        float d = shape(c);
        if (d > 1.f) continue;
        cov = Cover(d);
      } else {
        // Skip far-away pixels cheaply.
        float d = shape(c);
        // A pixel's corner lies 0.71 from its centre; the limits leave room for distances that are
        // only estimates. Between them ss = 4 takes 16 samples, so 4 hits give a coverage of 0.25.
        if (d > 1.5f) continue;
        if (d < -1.5f) {
          cov = 1.f;
        } else {
          int in = 0;
          for (int j = 0; j < ss; ++j)
            for (int i = 0; i < ss; ++i)
              if (shape({x + (i + 0.5f) / ss, y + (j + 0.5f) / ss}) <= 0.f) ++in;
          cov = float(in) / float(ss * ss);
        }
      }
      cov *= opacity;
      if (cov <= 0.f) continue;
      Over(At(x, y), paint(c), cov);
    }
  }
}

void Canvas::FillCover(const std::function<float(V2)>& cover, const Paint& paint, float opacity) {
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      V2 c{x + 0.5f, y + 0.5f};
      float cov = Sat(cover(c)) * opacity;
      if (cov <= 0.f) continue;
      Over(At(x, y), paint(c), cov);
    }
  }
}

void Canvas::Tint(const std::function<float(V2)>& amount, V3 colour) {
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      Px& px = At(x, y);
      if (px.a <= 0.f) continue;
      float t = Sat(amount({x + 0.5f, y + 0.5f}));
      if (t <= 0.f) continue;
      px.r = Mix(px.r, colour.r * px.a, t);
      px.g = Mix(px.g, colour.g * px.a, t);
      px.b = Mix(px.b, colour.b * px.a, t);
    }
  }
}

void Canvas::Map(const std::function<V3(V3, V2)>& f) {
  for (int y = 0; y < h_; ++y) {
    for (int x = 0; x < w_; ++x) {
      Px& px = At(x, y);
      if (px.a <= 0.f) continue;
      // Dividing by alpha hands f the plain colour; the test above keeps a zero alpha out of the
      // division.
      V3 c = f({px.r / px.a, px.g / px.a, px.b / px.a}, {x + 0.5f, y + 0.5f});
      px.r = c.r * px.a;
      px.g = c.g * px.a;
      px.b = c.b * px.a;
    }
  }
}

Canvas Canvas::Shifted(int dx, int dy) const {
  Canvas out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      int sx = x - dx, sy = y - dy;
      if (sx >= 0 && sy >= 0 && sx < w_ && sy < h_) out.At(x, y) = At(sx, sy);
    }
  return out;
}

namespace {
float Lattice(int ix, int iy, int cx, int cy, std::uint32_t seed) {
  // The second modulo lifts negative indices: with cx = 4, -1 becomes 3 and 4 becomes 0, so
  // opposite edges share their values.
  ix = ((ix % cx) + cx) % cx;
  iy = ((iy % cy) + cy) % cy;
  return HashF(std::uint32_t(ix), std::uint32_t(iy), seed) * 2.f - 1.f;
}
float Quintic(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
}  // namespace

float PeriodicNoise(float u, float v, int cx, int cy, std::uint32_t seed) {
  float x = u * cx, y = v * cy;
  float fx = std::floor(x), fy = std::floor(y);
  int ix = int(fx), iy = int(fy);
  // The quintic has no slope or curvature at 0 and 1, so cells join without visible creases.
  float tx = Quintic(x - fx), ty = Quintic(y - fy);
  float a = Lattice(ix, iy, cx, cy, seed), b = Lattice(ix + 1, iy, cx, cy, seed);
  float c = Lattice(ix, iy + 1, cx, cy, seed), d = Lattice(ix + 1, iy + 1, cx, cy, seed);
  return Mix(Mix(a, b, tx), Mix(c, d, tx), ty);
}

float PeriodicFbm(float u, float v, int cx, int cy, int octaves, std::uint32_t seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * PeriodicNoise(u, v, cx, cy, seed + 977u * o);
    norm += amp;
    amp *= gain;
    cx *= 2;
    cy *= 2;
  }
  // Dividing by norm undoes the growth from adding octaves, and 1.6 widens the spread again, so
  // values can pass 1. At least one octave is needed, or this divides zero by zero.
  return sum / norm * 1.6f;
}

}  // namespace art
