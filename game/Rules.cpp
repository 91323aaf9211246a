#include "game/Rules.h"

#include "platform/SysUtils.h"
#include "platform/System.h"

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
  if (schnell == 1 && tempo < 320) tempo += 40;
  computer = true;
}

void RuleExtend() {
  letzter = false;
  folge.resize(static_cast<std::size_t>(stufe) + 1);
  int n = viel ? 5 : 4;
  int r;
  do {
    r = Random(n);
  } while (stufe >= 2 && folge[stufe - 2] == r && folge[stufe - 1] == r);
  folge[stufe] = r;
}

void RuleHandOver() {
  computer = false;
  stufe = stufe + 1;
  zug = 0;
}

std::string LevelText() { return "Stufe " + IntToStr(stufe); }

bool RuleJudge(int f) { return f == folge[zug]; }

PressResult RuleCount() {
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
