// The backend of the real program, on SDL2. This header keeps SDL out of
// everything that includes it.
#pragma once

#include <memory>
#include <string>

#include "toolkit/Backend.h"

// Starts SDL's video on a thread of its own and returns at once; the
// audio opens later (running silent on SDL's dummy audio driver when no
// device can be opened). When there is no display, the backend's first use
// of it ends the process with a message on stderr and status 1; SDL's
// offscreen and dummy video drivers count as none unless SDL_VIDEODRIVER
// names them. A window or renderer that cannot be made later is reported
// by ReportStartFailure and ends the process with status 1.
// With scale N (1 to 4) the window shows every pixel as an N x N block.
// With speak the game's phrases are said by the desktop's speech server
// (backends/sdl/Speech.h); with calm the player asks for less motion.
std::unique_ptr<Backend> CreateSdlBackend(int scale = 1, bool speak = false, bool calm = false);

// A failure at start: one line "quorlx: TEXT" on stderr and, when a display
// is open, the same text in a message box (which waits for the player).
void ReportStartFailure(const std::string& text);
