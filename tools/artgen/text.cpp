/*
 * Turns strings into cropped coverage masks through SDL_ttf and reshapes those masks for drawing.
 * RenderText takes its font from a cache keyed by family and pixel size, which starts the library
 * and opens the face on first use; failures there are thrown as runtime_error. Sample and Grow
 * work on finished masks alone, without SDL. ShutdownText empties the cache that all rendering
 * shares.
 */
#include "text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

namespace art {

namespace {

// "Liberation Sans:bold" -> the file of that face in fonts-liberation2.
std::string FindFontFile(const std::string& family) {
  std::string name = family;
  std::string style = "Regular";
  if (auto colon = name.find(':'); colon != std::string::npos) {
    // Any suffix other than exactly "bold" falls back to Regular.
    if (name.substr(colon + 1) == "bold") style = "Bold";
    name.erase(colon);
  }
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  std::string path = "/usr/share/fonts/truetype/liberation2/" + name + "-" + style + ".ttf";
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return path;
  }
  throw std::runtime_error("no font file " + path + " (install fonts-liberation2)");
}

// The map owns the open fonts until ShutdownText, so callers must not close what Font returns.
std::map<std::pair<std::string, int>, TTF_Font*>& Fonts() {
  static std::map<std::pair<std::string, int>, TTF_Font*> fonts;
  return fonts;
}

TTF_Font* Font(const std::string& family, int pixels) {
  auto key = std::make_pair(family, pixels);
  auto it = Fonts().find(key);
  if (it != Fonts().end()) return it->second;
  if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(TTF_GetError());
  std::string file = FindFontFile(family);
  TTF_Font* f = TTF_OpenFont(file.c_str(), pixels);
  if (!f) throw std::runtime_error("cannot open " + file + ": " + TTF_GetError());
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  TTF_SetFontKerning(f, 1);
  Fonts()[key] = f;
  return f;
}

}  // namespace

float TextMask::Sample(float x, float y) const {
  x -= 0.5f;
  y -= 0.5f;
  // Floor, not truncation, keeps the weights right left of the first centre: x = 0.2 becomes -0.3,
  // so x0 = -1 and tx = 0.7, blending 0 from outside with column 0.
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  float tx = x - x0, ty = y - y0;
  return Mix(Mix(At(x0, y0), At(x0 + 1, y0), tx), Mix(At(x0, y0 + 1), At(x0 + 1, y0 + 1), tx), ty);
}

TextMask RenderText(const std::string& family, int pixels, const std::string& utf8) {
  TTF_Font* f = Font(family, pixels);
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), white);
  if (!s) throw std::runtime_error(std::string("cannot render text: ") + TTF_GetError());
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  SDL_LockSurface(conv);
  // The box starts inverted; if no pixel has ink, x1 stays -1 and the mask returned is empty.
  int x0 = conv->w, y0 = conv->h, x1 = -1, y1 = -1;
  auto alpha = [&](int x, int y) {
    const auto* row = static_cast<const std::uint8_t*>(conv->pixels) + std::size_t(y) * conv->pitch;
    std::uint32_t v;
    std::memcpy(&v, row + x * 4, 4);
    return float(v >> 24) / 255.f;
  };
  for (int y = 0; y < conv->h; ++y)
    for (int x = 0; x < conv->w; ++x)
      if (alpha(x, y) > 0.f) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
  TextMask m;
  if (x1 >= 0) {
    m.w = x1 - x0 + 1;
    m.h = y1 - y0 + 1;
    m.a.resize(std::size_t(m.w) * m.h);
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x) m.a[std::size_t(y) * m.w + x] = alpha(x + x0, y + y0);
    // The ascent counts from the surface's top, so the cropped rows come off: ascent 20 with first
    // ink in row 5 gives 15.
    m.baselineY = TTF_FontAscent(f) - y0;
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
  return m;
}

TextMask Grow(const TextMask& m, float radius) {
  int r = int(std::ceil(radius)) + 1;
  TextMask g;
  g.w = m.w + 2 * r;
  g.h = m.h + 2 * r;
  g.baselineY = m.baselineY + r;
  g.a.assign(std::size_t(g.w) * g.h, 0.f);
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      float best = 0;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          float d = std::sqrt(float(dx * dx + dy * dy));
          // With radius 2 the weight is 1 up to distance 1.5, 0.5 at 2 and 0 from 2.5.
          float w = Sat(radius + 0.5f - d);
          if (w <= 0) continue;
          best = std::max(best, m.At(x - r + dx, y - r + dy) * w);
        }
      g.a[std::size_t(y) * g.w + x] = best;
    }
  return g;
}

void ShutdownText() {
  // Fonts must be closed before TTF_Quit; clearing the map lets a later RenderText reopen them.
  for (auto& [k, f] : Fonts()) TTF_CloseFont(f);
  Fonts().clear();
  if (TTF_WasInit()) TTF_Quit();
}

}  // namespace art
