// Linked into every test program and tool that draws without the SDL
// backend (which registers its fonts when it is made): their text is
// drawn with the desktop's own faces, pixel for pixel the program's.
#include "backends/sdl/TtfFonts.h"

namespace {
[[maybe_unused]] const bool kRegistered = (SetFontEngine(&TtfFontEngine()), true);
}  // namespace
