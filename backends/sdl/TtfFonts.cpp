// The font engine on SDL2_ttf and the faces carried inside the program.
// A family name picks one of the embedded Liberation faces, which have the
// metrics of the families the window's layout names; SDL2_ttf opens it from
// memory at the pixel height and renders single glyphs with monochrome
// hinting, so every advance is a whole number of pixels, and anti-aliased
// coverage. Nothing depends on
// the fonts installed on the machine. Needs no video: TTF_Init stands on
// its own.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "backends/sdl/TtfFonts.h"

namespace {

bool SameText(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The embedded file for a family: "Courier New" is Liberation Mono (only
// its bold face is carried: the window uses no other), every other family
// Liberation Sans.
const EmbeddedFont* FontFile(const std::string& family, bool bold) {
  const char* file = SameText(family, "Courier New") ? "LiberationMono-Bold.ttf"
                     : bold                          ? "LiberationSans-Bold.ttf"
                                                     : "LiberationSans-Regular.ttf";
  for (std::size_t i = 0; i < kEmbeddedFontCount; ++i)
    if (std::strcmp(kEmbeddedFonts[i].file, file) == 0) return &kEmbeddedFonts[i];
  return nullptr;
}

// One open font file, shared by the faces of all its sizes: it is set to
// the size of the face that uses it. A font opened at a size and one set
// to it draw the same; one per file keeps the memory that SDL2_ttf and its
// shaper take for every open font (the file's tables) to one copy.
struct SharedFont {
  TTF_Font* font = nullptr;
  int size = 0;  // the size it is set to now
};

class TtfFace : public FontFace {
 public:
  TtfFace(SharedFont& shared, int height) : shared_(shared), height_(height) {
    Use();
    ascent_ = TTF_FontAscent(shared_.font);
    line_ = TTF_FontHeight(shared_.font);
  }
  TtfFace(const TtfFace&) = delete;
  TtfFace& operator=(const TtfFace&) = delete;

  // The font, set to this face's size.
  TTF_Font* Font() {
    Use();
    return shared_.font;
  }
  int Ascent() const override { return ascent_; }
  int Height() const override { return line_; }

  const GlyphMask& Glyph(char32_t c) override {
    auto it = glyphs_.find(c);
    if (it == glyphs_.end()) it = glyphs_.emplace(c, Render(c)).first;
    return it->second;
  }

  bool Covers(char32_t c) override { return TTF_GlyphIsProvided32(Font(), c) != 0; }

 private:
  void Use() {
    if (shared_.size == height_) return;
    TTF_SetFontSize(shared_.font, height_);
    shared_.size = height_;
  }

  GlyphMask Render(char32_t c) {
    TTF_Font* font_ = Font();
    GlyphMask g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font_, c, &minx, &maxx, &miny, &maxy, &advance) != 0) return g;
    g.advance = advance;
    if (maxx <= minx || maxy <= miny) return g;  // a blank: nothing to draw
    SDL_Color white{255, 255, 255, 255};
    // Anti-aliased coverage of the mono-hinted outline: the advances and the
    // shapes' places stay those of the hinting, the edges come out smooth.
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font_, c, white);
    if (!s) return g;
    // SDL2_ttf puts the pen origin of a single glyph at (xstart, ystart +
    // ascent) of its surface, shifting it right or down only when the
    // glyph reaches left of the pen or above the ascent.
    const int ascent = TTF_FontAscent(font_);
    const int xstart = minx < 0 ? -minx : 0;
    const int ystart = maxy > ascent ? maxy - ascent : 0;
    // Keep only the box of the covered pixels.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const auto* base = static_cast<const std::uint8_t*>(s->pixels);
    const SDL_PixelFormat* fmt = s->format;
    auto coverage = [&](int x, int y) {
      std::uint32_t px = *reinterpret_cast<const std::uint32_t*>(base + y * s->pitch + x * 4);
      return static_cast<std::uint8_t>((px & fmt->Amask) >> fmt->Ashift);
    };
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x)
        if (coverage(x, y)) {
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
        for (int x = 0; x < g.width; ++x) g.bits[y * g.width + x] = coverage(x0 + x, y0 + y);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return g;
  }

  SharedFont& shared_;
  const int height_;
  int ascent_ = 0;
  int line_ = 0;
  std::unordered_map<char32_t, GlyphMask> glyphs_;
};

// Owns the open faces; closes them and the library at process end.
class FaceCache : public FontEngine {
 public:
  ~FaceCache() {
    faces_.clear();
    for (auto& [file, shared] : fonts_) TTF_CloseFont(shared.font);
    fonts_.clear();
    if (initialised_) TTF_Quit();
  }

  FontFace* Face(const std::string& family, int height, bool bold) override {
    auto key = std::make_tuple(family, height, bold);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second.get();
    std::unique_ptr<TtfFace> face = Open(family, height, bold);
    FontFace* result = face.get();
    faces_.emplace(key, std::move(face));  // a failure is remembered too
    return result;
  }

  std::string FamilyName(const std::string& family, bool bold) override {
    auto* face = static_cast<TtfFace*>(Face(family, 16, bold));
    if (!face) return {};
    const char* name = TTF_FontFaceFamilyName(face->Font());
    return name ? name : "";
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
    const EmbeddedFont* file = FontFile(family, bold);
    if (!file) return nullptr;
    auto it = fonts_.find(file);
    if (it == fonts_.end()) {
      // The data is static: SDL2_ttf reads it in place for as long as the font is open.
      SDL_RWops* rw = SDL_RWFromConstMem(file->data, static_cast<int>(file->size));
      TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, height) : nullptr;
      if (!font) {
        std::fprintf(stderr, "quorlx: cannot open the font %s: %s\n", file->file, TTF_GetError());
        return nullptr;
      }
      // Monochrome hinting gives whole-pixel advances that match the widths
      // the game's layout was made with; kerning stays off as it was there.
      TTF_SetFontHinting(font, TTF_HINTING_MONO);
      TTF_SetFontKerning(font, 0);
      it = fonts_.emplace(file, SharedFont{font, height}).first;
    }
    return std::make_unique<TtfFace>(it->second, height);
  }

  bool initialised_ = false;
  std::map<const EmbeddedFont*, SharedFont> fonts_;  // one per file, opened once
  std::map<std::tuple<std::string, int, bool>, std::unique_ptr<TtfFace>> faces_;
};

FaceCache& Cache() {
  static FaceCache cache;
  return cache;
}

}  // namespace

FontEngine& TtfFontEngine() { return Cache(); }
