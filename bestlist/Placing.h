// The rule that places a new score into the best list, used when the list
// opens after a game and again when the entry is saved into a list that
// another running copy changed in the meantime.
#pragma once

#include <array>
#include <string>

namespace Unit1 {

using ListRows = std::array<std::string, 10>;

// The text of a free rank: what clearing the list writes and what a
// missing row reads as.
inline constexpr const char* kFreeRank = "000 ***************";

// The score that wins a game (ziel, the last click of level 13), the
// highest an entry can hold.
inline constexpr int kTopScore = 91;

// The first three characters of an entry (a name may hold letters beyond
// ASCII, so characters are counted, not bytes).
std::string First3(const std::string& entry);

// Places `entry`, whose score is `score`, on the first rank whose number is
// lower (an equal score stays above; a rank that is no number counts as 0,
// a free rank): the rows from there move down one place and rank 10's text
// is lost. Returns that rank, or 0 when no rank is lower and nothing moved.
int PlaceEntry(ListRows& rows, int score, const std::string& entry);

// The score of a row text that a new entry makes: three digits of a score
// from 1 to `top`, then nothing (the row while the name is typed) or a
// blank and a name of 1 to 15 characters; 0 for any other text.
int EntryScore(const std::string& text, int top);

// Whether the list may be cleared: it is full (rank 10 is taken) and rank
// 1 is not free.
bool MayBeCleared(const ListRows& rows);

}  // namespace Unit1
