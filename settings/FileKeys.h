// The keys of the settings file: the one description that the game's own
// reads and writes use and that the keeper of the shared file judges a
// player's updates by (keeper/Referee.h).
#pragma once

#include <array>
#include <string>

#include "keeper/Referee.h"

namespace Unit1 {

// The best list: its section, the ten rows "b1" to "b10" and who last
// took rank 1.
inline constexpr const char* kBeste = "Beste";
inline constexpr const char* kUser = "User";
std::string RowKey(int i);  // i from 0, rank 1

// A player's own section, named after her login: the five options, in
// the order of a save. Their values are 8-bit numbers.
inline constexpr const char* kLaut = "laut";
inline constexpr const char* kHund = "hund";
inline constexpr const char* kViel = "viel";
inline constexpr const char* kOhne = "ohne";
inline constexpr const char* kSchnell = "schnell";
inline constexpr std::array<const char*, 5> kOptionKeys = {kLaut, kHund, kViel, kOhne, kSchnell};

// The least time in which a game can reach `score` points, in ms from the
// click on Start to the press that scores the last of them, by the game's
// own timings at its fastest speed with every press made the moment the
// rules take it. The keeper takes a player's entry only when her last one
// lies at least this long ago.
long long LeastPlayMs(int score);

// The description handed to the keeper.
const SharedFileKeys& FileKeys();

}  // namespace Unit1
