// A backend that draws nothing: the game runs on the machine's monotonic
// clock, takes its keys from a file descriptor (a terminal or a pipe) and
// names on a stream each sound it plays and each message it would show.
// It is the smallest backend there is (backends/README.md), and it runs
// the whole game where there is no display.
#pragma once

#include <cstdio>
#include <memory>

#include "toolkit/Backend.h"

// Keys read from `input`: Enter and space, Escape, the digits; the end of
// the input is the request to close. `out` gets one line per sound
// ("sound NAME") and per message ("message TITLE: TEXT").
std::unique_ptr<Backend> CreateConsoleBackend(int input, std::FILE* out);
