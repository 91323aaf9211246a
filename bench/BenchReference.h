// What the game shows, composed by the headless backend, for the watcher
// of bench_window.cpp (kept apart: the X11 headers clash with the layer's
// names).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace benchref {

// The idle window as the program shows it at start.
void ComposeIdle(std::vector<std::uint32_t>& frame, int& w, int& h);
// A bitmap resource decoded to 0x00BBGGRR pixels; false when missing.
bool LoadBitmap(const char* name, int& w, int& h, std::vector<std::uint32_t>& pixels);
// The settings section of the user running the bench.
std::string UserName();

}  // namespace benchref
