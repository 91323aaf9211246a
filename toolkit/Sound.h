// Playing the program's wave resources: one sound at a time.
#pragma once

#include <cstdint>
#include <string>

constexpr std::uint32_t SND_SYNC = 0x0000;
constexpr std::uint32_t SND_ASYNC = 0x0001;
constexpr std::uint32_t SND_RESOURCE = 0x00040004;

// Plays the wave resource of that name. Starting a sound stops the one
// still playing at once. With SND_ASYNC it returns at once; without, when
// the sound has ended. A name that is not found plays nothing. The result
// tells whether a sound was started.
bool PlaySound(const std::string& name, std::uint32_t flags);
