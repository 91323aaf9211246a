// The glyphs of the web build's faces, rasterised at build time by the
// desktop's own font engine (tools/glyphs) and carried as a table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/FontEngine.h"

struct GlyphTableGlyph {
  std::uint32_t code;  // the code point; kMissingGlyph for the face's missing-glyph box
  std::int16_t advance, left, top, width, height;
  std::uint32_t bits;  // offset of the coverage mask in kGlyphBits
};

struct GlyphTableFace {
  const char* family;  // as the layout names it: "Arial", "Courier New"
  int pixelHeight;
  bool bold;
  const char* faceName;  // the family the font file names: "Liberation Sans"
  int ascent;
  int height;
  std::size_t first;  // its glyphs in kGlyphs, sorted by code
  std::size_t count;
};

constexpr std::uint32_t kMissingGlyph = 0xFFFFFFFFu;

extern const GlyphTableFace kGlyphFaces[];
extern const std::size_t kGlyphFaceCount;
extern const GlyphTableGlyph kGlyphs[];
extern const std::uint8_t kGlyphBits[];

// The font engine of the page: the faces of the table (the web backend
// registers it when it is made).
FontEngine& GlyphTableFontEngine();
