// The three wall textures and the rail dot. Every texture is periodic by
// construction: its noise lives on a lattice that wraps at the tile's
// edges, and every feature near an edge is drawn again across it, so the
// tiles meet without a seam.
#include "art.h"
#include "plates.h"

namespace art {

namespace {

Picture Opaque(const std::string& name, int w, int h, int depth) {
  Picture p;
  p.folder = "bitmap";
  p.name = name;
  p.w = w;
  p.h = h;
  p.depth = depth;
  p.dither = depth == 8;
  p.px.resize(std::size_t(w) * h);
  return p;
}

// The shortest offset from a to b on a torus of size w x h.
V2 Wrap(V2 d, float w, float h) {
  d.x -= w * std::round(d.x / w);
  d.y -= h * std::round(d.y / h);
  return d;
}

}  // namespace

const PlateLayout& WallLayout() {
  // One strap plate per tile with three rivets, in the one place where a
  // plate fits without its edge or a rivet under the option icons, "Am
  // Zug?", the title, the score or the other option captions: the tiles
  // repeat every 70 pixels, and tools/artgen/places searches and checks the
  // places. Its edge still crosses the tone set's caption and the level
  // text of a game, which share its rows of the tile.
  static const PlateLayout layout{{{33, 58, 35, 13}}, {{38, 63}, {49, 63}, {60, 63}}};
  return layout;
}

// Brown metal: a mottled base sheet with strap plates riveted onto it.
Picture DrawWall(const PlateLayout& layout, bool features) {
  const int W = kWallTile, H = kWallTile;
  Picture p = Opaque("ZLL", W, H, 8);
  const float rr = 2.4f;  // rivet head radius
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      V2 q{x + 0.5f, y + 0.5f};
      float u = q.x / W, v = q.y / H;
      // Mottled bronze with a faint brushed grain and darker rust clouds.
      float mottle = PeriodicFbm(u, v, 4, 4, 4, 11);
      float rust = PeriodicFbm(u, v, 3, 3, 3, 23);
      float brush = PeriodicNoise(u, v, 5, 70, 31) * 0.6f + PeriodicNoise(u, v, 9, 35, 37) * 0.4f;
      V3 col = Rgb(112, 80, 44) * (1.f + 0.09f * mottle + 0.05f * brush);
      col = Mix(col, Rgb(88, 54, 30), Smooth(0.25f, 0.9f, rust) * 0.5f);
      if (!features) {
        p.At(x, y) = ToColor(col);
        continue;
      }
      for (const PlateRect& r : layout.plates) {
        // Tile pixel offsets from the plate's corner, wrapped over the tile.
        int dx = ((x - r.x) % W + W) % W, dy = ((y - r.y) % H + H) % H;
        if (dx < r.w && dy < r.h) {
          // On the plate: a little lighter, its edge ring raised, lit from
          // the upper left.
          col = col * 1.1f;
          int left = dx, right = r.w - 1 - dx, top = dy, bottom = r.h - 1 - dy;
          int ring = std::min({left, right, top, bottom});
          if (ring < kPlateBevel) {
            bool lit = std::min(left, top) <= std::min(right, bottom);
            col = col * (lit ? (ring == 0 ? 1.32f : 1.16f) : (ring == 0 ? 0.62f : 0.8f));
          }
        } else if (dx >= 1 && dx < r.w + kPlateShadow && dy >= 1 && dy < r.h + kPlateShadow) {
          // Its shadow on the sheet, right of and below it.
          int far = std::max(dx - r.w, dy - r.h);  // 0 next to the plate
          col = col * (far <= 0 ? 0.6f : 0.8f);
        }
      }
      for (const RivetPlace& c : layout.rivets) {
        V2 d = Wrap(q - V2{c.x + 0.5f, c.y + 0.5f}, W, H);
        // The head's shadow on the plate, cast to the lower right.
        float ds = Len(d - V2{1.1f, 1.2f});
        col = col * (1.f - 0.5f * (1.f - Smooth(rr - 0.6f, rr + 0.6f, ds)));
        float dist = Len(d);
        if (dist < rr + 0.5f) {
          float k = Sat(dist / rr);
          float nz = std::sqrt(std::max(0.f, 1.f - k * k));
          float rx = d.x / rr, ry = d.y / rr;
          float diff = std::max(0.f, Lambert(rx, ry, nz));
          float spec = Specular(rx, ry, nz, 20.f);
          V3 head = Rgb(156, 120, 64) * (0.3f + 0.9f * diff) + Rgb(255, 226, 170) * (0.8f * spec);
          // A dark ring where the head meets the plate.
          head = head * (0.6f + 0.4f * Smooth(0.f, 0.8f, rr - dist));
          col = Mix(col, head, Cover(dist - rr));
        }
      }
      p.At(x, y) = ToColor(col);
    }
  return p;
}

namespace {

// Light brown wood: long grain lines running across, warped by noise,
// with fine fibres and pores.
Picture Wood() {
  const int W = 91, H = 90;
  Picture p = Opaque("LTP", W, H, 24);
  const int lines = 9;  // grain lines per tile, a whole number so the tile wraps
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      float u = (x + 0.5f) / W, v = (y + 0.5f) / H;
      float warp = 0.5f * PeriodicFbm(u, v, 1, 2, 3, 101) + 0.1f * PeriodicFbm(u, v, 4, 3, 2, 103);
      float phase = v * lines + warp * 0.9f + 0.25f * std::sin(2 * kPi * (u + v));
      float g = phase - std::floor(phase);
      // Late wood: a narrow dark line, fading softly on one side.
      float late = Smooth(0.0f, 0.06f, g) * (1.f - Smooth(0.08f, 0.38f, g));
      // Thin secondary lines between the main ones.
      float g2 = phase * 3.f - std::floor(phase * 3.f);
      float thin = Smooth(0.f, 0.1f, g2) * (1.f - Smooth(0.12f, 0.3f, g2));
      float fibre = PeriodicNoise(u, v, 6, 90, 107) * 0.6f + PeriodicNoise(u, v, 13, 45, 109) * 0.4f;
      float cloud = PeriodicFbm(u, v, 3, 3, 3, 113);
      V3 early = Rgb(150, 98, 54), dark = Rgb(98, 58, 28);
      V3 col = Mix(early, dark, late * 0.8f);
      col = col * (1.f - 0.07f * thin + 0.06f * fibre + 0.06f * cloud);
      // Pores: short dark dashes along the grain.
      float pore = PeriodicNoise(u, v, 23, 90, 127);
      col = col * (1.f - 0.12f * Smooth(0.55f, 0.85f, pore));
      p.At(x, y) = ToColor(col);
    }
  return p;
}

// A hammered surface of golden brown: overlapping shallow dents with
// ridges between them, lit from the upper left.
Picture Hammered() {
  const int W = 80, H = 80;
  Picture p = Opaque("HIG", W, H, 8);
  // Dent centres: a jittered 6 x 6 grid, so the dents are similar in size.
  std::vector<V2> centres;
  const int n = 5;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      float jx = HashF(std::uint32_t(i), std::uint32_t(j), 201) - 0.5f;
      float jy = HashF(std::uint32_t(i), std::uint32_t(j), 203) - 0.5f;
      centres.push_back({(i + 0.5f + 0.8f * jx) * W / n, (j + 0.5f + 0.8f * jy) * H / n});
    }
  auto height = [&](V2 q) {
    // A soft minimum of the distances rounds the ridges between dents.
    const float k = 1.6f;
    float sum = 0;
    for (const V2& c : centres) sum += std::exp(-Len(Wrap(q - c, W, H)) / k);
    float best = -k * std::log(sum);
    float cell = float(W) / n;
    float t = best / (cell * 0.62f);
    return 2.4f * t * t;
  };
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      V2 q{x + 0.5f, y + 0.5f};
      // The slope from neighbouring samples, wrapped like the texture.
      auto hAt = [&](float dx, float dy) {
        V2 s{q.x + dx, q.y + dy};
        s.x = std::fmod(s.x + W, float(W));
        s.y = std::fmod(s.y + H, float(H));
        return height(s);
      };
      float gx = (hAt(0.5f, 0) - hAt(-0.5f, 0)), gy = (hAt(0, 0.5f) - hAt(0, -0.5f));
      float nx = -gx, ny = -gy;
      float diff = std::max(0.f, Lambert(nx, ny, 1.f));
      float spec = Specular(nx, ny, 1.f, 18.f);
      float u = q.x / W, v = q.y / H;
      float tone = PeriodicFbm(u, v, 4, 4, 3, 211);
      V3 base = Rgb(118, 78, 32) * (1.f + 0.06f * tone);
      V3 col = base * (0.6f + 0.45f * diff / 0.62f) + Rgb(255, 214, 130) * (0.14f * spec);
      p.At(x, y) = ToColor(col);
    }
  return p;
}

// The rail dot: a small dark-red bead.
Picture Dot() {
  Canvas c(7, 7);
  const V2 m{3.5f, 3.5f};
  const float r = 3.3f;
  c.Fill([&](V2 q) { return SdCircle(q, m, r); },
         [&](V2 q) {
           float rx = (q.x - m.x) / r, ry = (q.y - m.y) / r;
           float nz = std::sqrt(std::max(0.f, 1.f - rx * rx - ry * ry));
           float diff = std::max(0.f, Lambert(rx, ry, nz));
           float spec = Specular(rx, ry, nz, 14.f);
           return Rgb(120, 22, 12) * (0.35f + 0.9f * diff) + Rgb(255, 190, 160) * (0.9f * spec);
         },
         1.f, 4);
  return ToPicture(c, "bitmap", "PUNKT", 0x00FF00, KeyRule::BottomLeft);
}

}  // namespace

std::vector<Picture> MakeTextures() { return {DrawWall(WallLayout()), Wood(), Hammered(), Dot()}; }

}  // namespace art
