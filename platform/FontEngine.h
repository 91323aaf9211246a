// The font engine behind the canvas's text: glyph metrics and 1-bit glyph
// masks of a font face, laid out glyph by glyph. Faces are cached per
// (family, pixel height, bold), glyphs per face. Only the canvas uses this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One glyph, rendered without anti-aliasing. The mask's top-left pixel lies
// at (pen x + left, baseline + top); top is negative above the baseline.
struct GlyphMask {
  int advance = 0;  // how far the pen moves on, in pixels
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;  // width * height, row after row; 1 = set
};

class FontFace {
 public:
  virtual ~FontFace() = default;
  // Pixels from the top of a line to its baseline.
  virtual int Ascent() const = 0;
  // The face's own line height (ascent + descent).
  virtual int Height() const = 0;
  // The glyph of a code point (the face's missing-glyph box when it has
  // none). The reference stays valid as long as the face.
  virtual const GlyphMask& Glyph(char32_t c) = 0;
};

// The face for a family ("Arial", "Courier New", ...) at a character height
// in pixels; nullptr when no font file can be found or opened. Faces live
// until the process ends.
FontFace* GetFontFace(const std::string& family, int pixelHeight, bool bold);

// The family name that the system's font matching gives for a pattern such
// as "Arial" or "Courier New:bold"; empty when nothing matches.
std::string MatchedFontFamily(const std::string& pattern);
