// System calls of the platform layer.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/Types.h"

// Blocks the thread: nothing is processed or repainted, input waits.
void Sleep(std::uint32_t ms);
// Milliseconds, unsigned 32-bit, wrapping.
std::uint32_t GetTickCount();
// True while the tick count now lies before the deadline, correct across
// the wrap of the 32-bit counter.
inline bool TickBefore(std::uint32_t now, std::uint32_t deadline) {
  return static_cast<std::int32_t>(now - deadline) < 0;
}
// Waits until input arrives or ms pass, whichever comes first; for the
// passes of a busy wait, which process messages in between.
void WaitForInput(std::uint32_t ms);

// The pointer in screen coordinates. Setting the pointer to a position,
// its own included, makes the control under it receive a mouse-move at the
// next processing of messages.
bool GetCursorPos(TPoint& p);
bool SetCursorPos(int x, int y);
void ReleaseCapture();

// The login name of the player (the backend's: on the desktop the user
// running the program, from the password database); empty when there is
// none.
std::string LoginName();

// The pseudo-random generator: Randomize reseeds it from a clock,
// Random(n) draws uniformly from 0..n-1.
void Randomize();
void RandSeed(std::uint64_t seed);
int Random(int n);
