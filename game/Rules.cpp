#include "game/Rules.h"

#include <cstdio>
#include <cstdlib>

#include "base/SysUtils.h"
#include "toolkit/System.h"

namespace Unit1 {

std::vector<int> folge;
int stufe = 0;
int zug = 0;
int punkte = 0;
int ziel = kTopScore;
std::string zieltext = "091";
std::uint32_t tempo = 0;
int pause = 0;
bool laeuft = false;
bool computer = false;
bool abbruch = false;
bool klingt = false;
bool letzter = false;
bool gross = false;
bool anzeige = false;

bool laut = true;
std::uint8_t hund = 0;
bool viel = false;
bool ohne = true;
std::uint8_t schnell = 0;

namespace {

void Require(bool ok, const char* what) {
#ifdef QUORLX_CHECKS
  if (ok) return;
  std::fprintf(stderr, "quorlx: the game's state is broken: %s (stufe %d, zug %d, %zu items in folge)\n", what, stufe,
               zug, folge.size());
  std::abort();
#else
  (void)ok;
  (void)what;
#endif
}

// The computer is on turn with its new item drawn.
void RequireComputersTurn() {
  Require(stufe >= 0 && folge.size() == static_cast<std::size_t>(stufe) + 1,
          "the playback's sequence is not one item longer than the levels passed");
}

// The player is on turn.
void RequirePlayersTurn() {
  Require(0 <= zug && zug < stufe && folge.size() == static_cast<std::size_t>(stufe),
          "the player's turn needs 0 <= zug < stufe = length of folge");
}

}  // namespace

void RuleStart() {
  laeuft = true;
  stufe = 0;
  gross = false;
  Randomize();
  tempo = 0;
  RuleComputerTurn();
  abbruch = false;
  punkte = 0;
}

void RuleComputerTurn() {
  // With schnell at 1, tempo runs 40, 80 and so on to 320 at the eighth turn.
  if (schnell == 1 && tempo < 320) tempo += 40;
  computer = true;
}

void RuleExtend() {
  Require(stufe >= 0, "a level below 0");
  letzter = false;
  folge.resize(static_cast<std::size_t>(stufe) + 1);
  int n = viel ? 5 : 4;
  int r;
  do { r = Random(n); } while (stufe >= 2 && folge[stufe - 2] == r && folge[stufe - 1] == r);
  folge[stufe] = r;
}

int RulePlayed(int i) {
  RequireComputersTurn();
  Require(0 <= i && i <= stufe, "the playback shows an item past the new one");
  return folge[i];
}

void RuleHandOver() {
  RequireComputersTurn();
  computer = false;
  stufe = stufe + 1;
  zug = 0;
}

std::string LevelText() { return "Stufe " + IntToStr(stufe); }

bool RuleJudge(int f) { return f == RuleDue(); }

int RuleDue() {
  RequirePlayersTurn();
  return folge[zug];
}

PressResult RuleCount() {
  RequirePlayersTurn();
  zug = zug + 1;
  punkte = punkte + 1;
  if (punkte >= ziel) return PressResult::Won;
  if (zug == stufe) {
    RuleComputerTurn();
    return PressResult::LevelComplete;
  }
  return PressResult::Correct;
}

void RuleEnd() {
  abbruch = true;
  laeuft = false;
}

}  // namespace Unit1
