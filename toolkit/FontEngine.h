// The font engine behind the canvas's text: glyph metrics and coverage
// masks of a font face, laid out glyph by glyph. A backend provides the
// engine (faces cached per family, pixel height and bold, glyphs per
// face); only the canvas draws with it.
#pragma once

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

// The faces the canvas draws with. A backend registers its engine when it
// is made (SetFontEngine), as the INI layer takes its text store; a test
// or a tool that draws without a backend registers one itself.
class FontEngine {
 public:
  virtual ~FontEngine() = default;
  // The face for a family ("Arial", "Courier New", ...) at a character
  // height in pixels; nullptr when the face cannot be opened. Faces live
  // until the process ends.
  virtual FontFace* Face(const std::string& family, int pixelHeight, bool bold) = 0;
  // The family name of the face that stands in for a family ("Arial" ->
  // "Liberation Sans"), as the font itself names it; empty when the face
  // cannot be opened.
  virtual std::string FamilyName(const std::string& family, bool bold) = 0;
};

// nullptr: none; text then has no face and draws nothing.
void SetFontEngine(FontEngine* engine);

// The registered engine's face and family name (nullptr and empty when
// none is registered).
FontFace* GetFontFace(const std::string& family, int pixelHeight, bool bold);
std::string FaceFamilyName(const std::string& family, bool bold);
