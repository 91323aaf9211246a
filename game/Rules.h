// The rules of a game on the unit's state variables, free of any window:
// the start (S), the speed-up and the computer's turn flag (T), the
// extension of the sequence (E), the hand-over after a playback (H),
// judging a press (J) and the end of a game (X).
//
// Every rule checks the state it runs on: during the computer's turn the
// sequence holds one item more than the levels passed (stufe + 1), on the
// player's turn 0 <= zug < stufe = length of folge. A build with
// QUORLX_CHECKS (the presets default and asan, every Debug build) stops
// the program with a message when that is broken, instead of reading
// past the sequence; other builds do not look.
#pragma once

#include <string>

#include "app/Unit1.h"
#include "bestlist/Placing.h"

namespace Unit1 {

// Rule S: the state at the start of a game (reseeds the generator).
void RuleStart();
// Rule T: once before every computer turn.
void RuleComputerTurn();
// Rule E: lengthens folge by one random field that never makes three equal
// in a row.
void RuleExtend();
// Rule P: the field that step i (0..stufe) of the playback shows.
int RulePlayed(int i);
// Rule H: after a complete playback.
void RuleHandOver();
// The level text after a playback: "Stufe " and the level.
std::string LevelText();

// Rule J, first half, for a press of field f while the player is on turn:
// whether f is the field due next. A wrong press changes nothing.
bool RuleJudge(int f);
// The field the player had to press: the one the failure display lights.
int RuleDue();
enum class PressResult { Correct, LevelComplete, Won };
// Rule J, second half, once the right field has been shown: counts the
// press and tells what follows. A completed level applies rule T.
PressResult RuleCount();
// Rule X: the end of a game; a running sequence stops.
void RuleEnd();

}  // namespace Unit1
