// The font engine on fontconfig and SDL2_ttf. Fontconfig turns a family
// name into a font file; SDL2_ttf opens it at the pixel height and renders
// single glyphs with monochrome hinting, so every glyph is a 1-bit mask
// whose advance is a whole number of pixels. Needs no video: TTF_Init
// stands on its own.
#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "platform/FontEngine.h"

namespace {

// The file of the best match for a fontconfig pattern such as "Arial:bold";
// also reports the matched family.
std::string MatchFont(const std::string& pattern, std::string* family) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (!pat) return {};
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return {};
  std::string file;
  FcChar8* value = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch && value)
    file = reinterpret_cast<const char*>(value);
  if (family) {
    family->clear();
    if (FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch && value)
      *family = reinterpret_cast<const char*>(value);
  }
  FcPatternDestroy(match);
  return file;
}

class TtfFace : public FontFace {
 public:
  explicit TtfFace(TTF_Font* font) : font_(font) {}
  ~TtfFace() override { TTF_CloseFont(font_); }
  TtfFace(const TtfFace&) = delete;
  TtfFace& operator=(const TtfFace&) = delete;

  int Ascent() const override { return TTF_FontAscent(font_); }
  int Height() const override { return TTF_FontHeight(font_); }

  const GlyphMask& Glyph(char32_t c) override {
    auto it = glyphs_.find(c);
    if (it == glyphs_.end()) it = glyphs_.emplace(c, Render(c)).first;
    return it->second;
  }

 private:
  GlyphMask Render(char32_t c) {
    GlyphMask g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font_, c, &minx, &maxx, &miny, &maxy, &advance) != 0) return g;
    g.advance = advance;
    if (maxx <= minx || maxy <= miny) return g;  // a blank: nothing to draw
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderGlyph32_Solid(font_, c, white);
    if (!s) return g;
    // SDL2_ttf puts the pen origin of a single glyph at (xstart, ystart +
    // ascent) of its surface, shifting it right or down only when the
    // glyph reaches left of the pen or above the ascent.
    const int ascent = TTF_FontAscent(font_);
    const int xstart = minx < 0 ? -minx : 0;
    const int ystart = maxy > ascent ? maxy - ascent : 0;
    // Keep only the box of the set pixels.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const auto* base = static_cast<const std::uint8_t*>(s->pixels);
    auto set = [&](int x, int y) { return base[y * s->pitch + x] != 0; };
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        if (set(x, y)) {
          if (x < x0) x0 = x;
          if (x > x1) x1 = x;
          if (y < y0) y0 = y;
          if (y > y1) y1 = y;
        }
    if (x1 >= x0) {
      g.left = x0 - xstart;
      g.top = y0 - ystart - ascent;
      g.width = x1 - x0 + 1;
      g.height = y1 - y0 + 1;
      g.bits.resize(static_cast<std::size_t>(g.width) * g.height);
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) g.bits[y * g.width + x] = set(x0 + x, y0 + y) ? 1 : 0;
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return g;
  }

  TTF_Font* font_;
  std::unordered_map<char32_t, GlyphMask> glyphs_;
};

// Owns the open faces; closes them and the library at process end.
class FaceCache {
 public:
  ~FaceCache() {
    faces_.clear();
    if (initialised_) TTF_Quit();
    FcFini();  // fontconfig's caches, so that leak checkers see a clean exit
  }

  FontFace* Get(const std::string& family, int height, bool bold) {
    auto key = std::make_tuple(family, height, bold);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.get();
    std::unique_ptr<TtfFace> face = Open(family, height, bold);
    FontFace* result = face.get();
    faces_.emplace(key, std::move(face));  // a failure is remembered too
    return result;
  }

 private:
  std::unique_ptr<TtfFace> Open(const std::string& family, int height, bool bold) {
    if (height <= 0) return nullptr;
    if (!initialised_) {
      if (TTF_Init() != 0) {
        std::fprintf(stderr, "quorlx: cannot start SDL_ttf: %s\n", TTF_GetError());
        return nullptr;
      }
      initialised_ = true;
    }
    std::string file = MatchFont(family + (bold ? ":bold" : ""), nullptr);
    if (file.empty()) return nullptr;
    TTF_Font* font = TTF_OpenFont(file.c_str(), height);
    if (!font) {
      std::fprintf(stderr, "quorlx: cannot open font %s: %s\n", file.c_str(), TTF_GetError());
      return nullptr;
    }
    // Monochrome hinting gives whole-pixel advances that match the widths
    // the game's layout was made with; kerning stays off as it was there.
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    TTF_SetFontKerning(font, 0);
    return std::make_unique<TtfFace>(font);
  }

  bool initialised_ = false;
  std::map<std::tuple<std::string, int, bool>, std::unique_ptr<TtfFace>> faces_;
};

FaceCache& Cache() {
  static FaceCache cache;
  return cache;
}

}  // namespace

FontFace* GetFontFace(const std::string& family, int pixelHeight, bool bold) {
  return Cache().Get(family, pixelHeight, bold);
}

std::string MatchedFontFamily(const std::string& pattern) {
  Cache();  // fontconfig is shut down with the cache
  std::string family;
  MatchFont(pattern, &family);
  return family;
}
