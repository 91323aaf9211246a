// The font engine behind the canvas's text: glyph metrics and coverage
// masks of a font face, laid out glyph by glyph. Faces are cached per
// (family, pixel height, bold), glyphs per face. Only the canvas uses this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One glyph, rendered anti-aliased. The mask's top-left pixel lies
// at (pen x + left, baseline + top); top is negative above the baseline.
struct GlyphMask {
  int advance = 0;  // how far the pen moves on, in pixels
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;  // width * height, row after row; coverage 0 (none) to 255 (full)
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
  // Whether the face has a glyph of its own for the code point.
  virtual bool Covers(char32_t c) = 0;
};

// The face for a family ("Arial", "Courier New", ...) at a character height
// in pixels; nullptr when the face cannot be opened. Faces live until the
// process ends.
FontFace* GetFontFace(const std::string& family, int pixelHeight, bool bold);

// The family name of the face that stands in for a family ("Arial" ->
// "Liberation Sans"), as the font file itself names it; empty when the
// face cannot be opened.
std::string FaceFamilyName(const std::string& family, bool bold);

// The font files carried inside the program, taken from the build
// machine's fonts-liberation2 (a table the build generates).
struct EmbeddedFont {
  const char* file;  // "LiberationSans-Bold.ttf"
  const std::uint8_t* data;
  std::size_t size;
};
extern const EmbeddedFont kEmbeddedFonts[];
extern const std::size_t kEmbeddedFontCount;
