// Drawing core of the artwork generator: float colours, an RGBA canvas
// that composites shapes given by signed distance functions, periodic
// noise and a deterministic random source.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

constexpr float kPi = 3.14159265358979f;

struct V2 {
  float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
inline float Dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float Len(V2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline V2 Rot(V2 a, float rad) {
  float c = std::cos(rad), s = std::sin(rad);
  return {a.x * c - a.y * s, a.x * s + a.y * c};
}

// A colour with channels 0..255 as floats.
struct V3 {
  float r = 0, g = 0, b = 0;
};
inline V3 operator+(V3 a, V3 b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline V3 operator-(V3 a, V3 b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline V3 operator*(V3 a, float s) { return {a.r * s, a.g * s, a.b * s}; }
inline V3 operator*(V3 a, V3 b) { return {a.r * b.r / 255.f, a.g * b.g / 255.f, a.b * b.b / 255.f}; }

inline float Clamp(float v, float lo, float hi) { return std::min(hi, std::max(lo, v)); }
inline float Sat(float v) { return Clamp(v, 0.f, 1.f); }
inline float Mix(float a, float b, float t) { return a + (b - a) * t; }
inline V3 Mix(V3 a, V3 b, float t) { return a + (b - a) * t; }
inline float Smooth(float e0, float e1, float x) {
  float t = Sat((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
inline V3 Rgb(int r, int g, int b) { return {float(r), float(g), float(b)}; }
// From a colour 0x00BBGGRR.
inline V3 FromColor(std::uint32_t c) { return {float(c & 0xFF), float((c >> 8) & 0xFF), float((c >> 16) & 0xFF)}; }
inline std::uint8_t Byte(float v) { return std::uint8_t(std::lround(Clamp(v, 0.f, 255.f))); }
inline std::uint32_t ToColor(V3 c) {
  return std::uint32_t(Byte(c.r)) | (std::uint32_t(Byte(c.g)) << 8) | (std::uint32_t(Byte(c.b)) << 16);
}
inline float Luma(V3 c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
inline V3 Grey(float v) { return {v, v, v}; }
// The grey version of a colour, as the grey faces and icons use it: the
// brightness kept, a trace of warmth so the greys do not look dead.
inline V3 Greyed(V3 c, float lift = 0.f, float contrast = 1.f) {
  float l = Luma(c);
  l = 128.f + (l - 128.f) * contrast + lift;
  return {l + 1.f, l, l - 1.f};
}
inline V3 Scale(V3 c, float s) { return c * s; }

// Light falls from the upper left, a little from the front.
inline float Lambert(float nx, float ny, float nz) {
  const float lx = -0.48f, ly = -0.62f, lz = 0.62f;
  float n = std::sqrt(nx * nx + ny * ny + nz * nz);
  return (nx * lx + ny * ly + nz * lz) / n;
}
// Blinn-Phong highlight for the same light and a viewer straight ahead.
inline float Specular(float nx, float ny, float nz, float power) {
  const float hx = -0.48f, hy = -0.62f, hz = 1.62f;
  float hn = std::sqrt(hx * hx + hy * hy + hz * hz);
  float n = std::sqrt(nx * nx + ny * ny + nz * nz);
  float d = (nx * hx + ny * hy + nz * hz) / (n * hn);
  return std::pow(std::max(0.f, d), power);
}

// --- Signed distances (negative inside), in pixels.
inline float SdCircle(V2 p, V2 c, float r) { return Len(p - c) - r; }
inline float SdBox(V2 p, V2 c, V2 half, float radius) {
  float qx = std::fabs(p.x - c.x) - half.x + radius;
  float qy = std::fabs(p.y - c.y) - half.y + radius;
  float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
}
inline float SdSegment(V2 p, V2 a, V2 b, float halfWidth) {
  V2 pa = p - a, ba = b - a;
  float h = Sat(Dot(pa, ba) / std::max(1e-6f, Dot(ba, ba)));
  return Len(pa - ba * h) - halfWidth;
}
inline float SdEllipse(V2 p, V2 c, V2 radii) {
  // A close estimate, good enough for shapes of a few pixels.
  V2 q = {(p.x - c.x) / radii.x, (p.y - c.y) / radii.y};
  float k = Len(q);
  V2 g = {q.x / radii.x, q.y / radii.y};
  float gl = Len(g);
  if (gl < 1e-6f) return -std::min(radii.x, radii.y);
  return (k - 1.f) * k / gl;
}
float SdPolygon(V2 p, const std::vector<V2>& pts);
inline float Union(float a, float b) { return std::min(a, b); }
inline float Inter(float a, float b) { return std::max(a, b); }
inline float Minus(float a, float b) { return std::max(a, -b); }
inline float Stroke(float d, float halfWidth) { return std::fabs(d) - halfWidth; }
// Coverage of a pixel from the distance at its centre.
inline float Cover(float d) { return Sat(0.5f - d); }

// --- An RGBA canvas, premultiplied, channels 0..255 and alpha 0..1.
struct Px {
  float r = 0, g = 0, b = 0, a = 0;
};

using Sdf = std::function<float(V2)>;
using Paint = std::function<V3(V2)>;

class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), p_(std::size_t(w) * h) {}
  int W() const { return w_; }
  int H() const { return h_; }
  Px& At(int x, int y) { return p_[std::size_t(y) * w_ + x]; }
  const Px& At(int x, int y) const { return p_[std::size_t(y) * w_ + x]; }

  // Composites the shape over what is there. The shape's coverage is taken
  // from supersampling (ss > 1) or from the distance at the pixel centre.
  void Fill(const Sdf& shape, const Paint& paint, float opacity = 1.f, int ss = 1);
  void Fill(const Sdf& shape, V3 colour, float opacity = 1.f, int ss = 1) {
    Fill(
        shape, [colour](V2) { return colour; }, opacity, ss);
  }
  // Composites with a coverage function instead of a distance.
  void FillCover(const std::function<float(V2)>& cover, const Paint& paint, float opacity = 1.f);
  // Darkens or lightens only where something is drawn already (keeps alpha).
  void Tint(const std::function<float(V2)>& amount, V3 colour);
  // Replaces every colour by f(colour), keeping the coverage.
  void Map(const std::function<V3(V3, V2)>& f);
  Canvas Shifted(int dx, int dy) const;

 private:
  int w_, h_;
  std::vector<Px> p_;
};

// --- Deterministic randomness.
inline std::uint32_t Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
inline std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c = 0) {
  return Hash(a * 0x9E3779B1U ^ Hash(b + 0x632BE5ABU * (c + 1)));
}
inline float HashF(std::uint32_t a, std::uint32_t b, std::uint32_t c = 0) {
  return float(Hash(a, b, c) >> 8) / float(1 << 24);
}

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
  std::uint64_t Next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  // Roughly normal, mean 0 and deviation 1 (sum of uniforms).
  double Gauss() {
    double s = 0;
    for (int i = 0; i < 6; ++i) s += Uniform();
    return (s - 3.0) * std::sqrt(2.0);
  }

 private:
  std::uint64_t s_;
};

// Value noise on a lattice of cx x cy cells that wraps around: a picture
// of size W x H sampled at (x * cx / W, y * cy / H) tiles seamlessly.
float PeriodicNoise(float x, float y, int cx, int cy, std::uint32_t seed);
// Sum of octaves, each with twice the cells of the one before; the result
// lies roughly in -1..1.
float PeriodicFbm(float x, float y, int cx, int cy, int octaves, std::uint32_t seed, float gain = 0.5f);

}  // namespace art
