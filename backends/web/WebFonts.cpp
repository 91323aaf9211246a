// The font engine of the web build: the faces come from the glyph table
// that the desktop's own engine rasterised at build time, so the page's
// text has the desktop's pixels. A face the table lacks cannot be opened.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <tuple>

#include "toolkit/FontEngine.h"
#include "backends/web/GlyphTable.h"

namespace {

bool SameText(const std::string& a, const char* b) {
  const std::string bs = b;
  return a.size() == bs.size() && std::equal(a.begin(), a.end(), bs.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

class TableFace : public FontFace {
 public:
  explicit TableFace(const GlyphTableFace& face) : face_(face) {}
  int Ascent() const override { return face_.ascent; }
  int Height() const override { return face_.height; }

  const GlyphMask& Glyph(char32_t c) override {
    auto it = glyphs_.find(c);
    if (it != glyphs_.end()) return it->second;
    const GlyphTableGlyph* g = Lookup(c);
    if (!g) g = kGlyphs + face_.first + face_.count - 1;  // the missing-glyph box
    GlyphMask m;
    m.advance = g->advance;
    m.left = g->left;
    m.top = g->top;
    m.width = g->width;
    m.height = g->height;
    m.bits.assign(kGlyphBits + g->bits, kGlyphBits + g->bits + static_cast<std::size_t>(g->width) * g->height);
    return glyphs_.emplace(c, std::move(m)).first->second;
  }

  bool Covers(char32_t c) override { return Lookup(c) != nullptr; }

 private:
  // The table's glyph of the code point, or nullptr.
  const GlyphTableGlyph* Lookup(char32_t c) const {
    const GlyphTableGlyph* begin = kGlyphs + face_.first;
    const GlyphTableGlyph* end = begin + face_.count - 1;  // the box last, past the codes
    const GlyphTableGlyph* g = std::lower_bound(begin, end, static_cast<std::uint32_t>(c),
                                                [](const GlyphTableGlyph& e, std::uint32_t v) { return e.code < v; });
    return g != end && g->code == static_cast<std::uint32_t>(c) ? g : nullptr;
  }

  const GlyphTableFace& face_;
  std::map<char32_t, GlyphMask> glyphs_;
};

const GlyphTableFace* Find(const std::string& family, int pixelHeight, bool bold) {
  for (std::size_t i = 0; i < kGlyphFaceCount; ++i) {
    const GlyphTableFace& f = kGlyphFaces[i];
    if (f.pixelHeight == pixelHeight && f.bold == bold && SameText(family, f.family)) return &f;
  }
  return nullptr;
}

class TableEngine : public FontEngine {
 public:
  FontFace* Face(const std::string& family, int pixelHeight, bool bold) override {
    const GlyphTableFace* f = Find(family, pixelHeight, bold);
    if (!f) return nullptr;
    auto& face = faces_[f];
    if (!face) face = std::make_unique<TableFace>(*f);
    return face.get();
  }

  std::string FamilyName(const std::string& family, bool bold) override {
    for (std::size_t i = 0; i < kGlyphFaceCount; ++i)
      if (kGlyphFaces[i].bold == bold && SameText(family, kGlyphFaces[i].family)) return kGlyphFaces[i].faceName;
    return {};
  }

 private:
  std::map<const GlyphTableFace*, std::unique_ptr<TableFace>> faces_;
};

}  // namespace

FontEngine& GlyphTableFontEngine() {
  static TableEngine engine;
  return engine;
}
