// The desktop's font engine: the faces carried inside the program, drawn
// by SDL2_ttf. Needs no video; the SDL backend registers it when it is
// made, the tests and the glyph table's generator use it as they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/FontEngine.h"

FontEngine& TtfFontEngine();

// The font files carried inside the program, taken from the build
// machine's fonts-liberation2 (a table the build generates).
struct EmbeddedFont {
  const char* file;  // "LiberationSans-Bold.ttf"
  const std::uint8_t* data;
  std::size_t size;
};
extern const EmbeddedFont kEmbeddedFonts[];
extern const std::size_t kEmbeddedFontCount;
