// The backend of the real program, on SDL2. This header keeps SDL out of
// everything that includes it.
#pragma once

#include <memory>

#include "platform/Backend.h"

// Opens SDL's video and audio (running silent on SDL's dummy audio driver
// when no device can be opened). Returns nullptr with a message on stderr
// when there is no display.
std::unique_ptr<Backend> CreateSdlBackend();
