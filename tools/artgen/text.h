// Words and digits of the pictures, rasterised from the Liberation fonts.
#pragma once

#include <string>
#include <vector>

#include "raster.h"

namespace art {

// Coverage of rendered text, cropped to its ink.
struct TextMask {
  int w = 0, h = 0;
  std::vector<float> a;
  // Where the pen's origin lies relative to the ink's top-left corner.
  int baselineY = 0;
  float At(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return 0.f;
    return a[std::size_t(y) * w + x];
  }
  // Bilinear sample at a continuous position (pixel centres at +0.5).
  float Sample(float x, float y) const;
};

// Family and style ("Liberation Sans:bold").
TextMask RenderText(const std::string& family, int pixels, const std::string& utf8);

// A mask grown by `radius` pixels (for outlines), with soft edges.
TextMask Grow(const TextMask& m, float radius);

void ShutdownText();

}  // namespace art
