// Every colour the game's code sets, in one place. Values are 0x00BBGGRR
// (red in the low byte); each comment gives the decimal form, the one the
// window's layout file (resources/form/TFORMQUORL.dfm) writes colours in.
// The platform's own named colours (clBlack, clWhite, clYellow, clLime,
// clAqua, clGray) come from toolkit/Types.h.
#pragma once

#include "toolkit/Types.h"

namespace Unit1 {

// The window and its painted background.
constexpr TColor kWindowColour = 0x28728C;  // 2650764: medium brown, also the panels'
constexpr TColor kBevelLight = 0x4892AC;    // 4756140: light side of the bevelled frames
constexpr TColor kBevelShadow = 0x08526A;   // 545386: dark side of the bevelled frames
constexpr TColor kListOutline = 0x68B2CC;   // 6861516: outline of the black list field
constexpr TColor kDarkRed = 0x000040;       // 64: the rails, "  Am Zug?" at rest

// The board.
constexpr TColor kFieldSurround = 0x0066FF;  // 26367: orange round each field in its picture

// Whose turn it is (LabelC) and the score (pu, Label11).
constexpr TColor kComputerTurn = 0x707CFF;  // 7372031: the computer is on turn
constexpr TColor kPlayerTurn = 0x33CC33;    // 3394611: the player is on turn
constexpr TColor kScore = 0x80FFFF;         // 8454143: the score value
constexpr TColor kOptionText = 0x69B8D1;    // 6928593: score caption, option texts

// The option captions and the failure display.
constexpr TColor kTitle = 0x59A8CE;           // 5875918: titles; the sound captions when on
constexpr TColor kSoundOff = 0xA5A5A5;        // 10855845: grey sound captions when off
constexpr TColor kFailureNumbers = 0x00AAFF;  // 43775: orange "LEIDER"/"FALSCH", numbers skin
constexpr TColor kFailureColours = 0xAAFFFF;  // 11206655: pale yellow, colours skin

// The best list.
constexpr TColor kFullList = 0x0099FF;  // 39423: orange, a full list's ordinary rows

}  // namespace Unit1
