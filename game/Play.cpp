// The start of a game and the computer's playback: the "ACHTUNG"
// countdown, then the growing sequence shown field by field with its tones.
//
// Everything runs inside the handler that started it. Blocking sleeps hold
// everything (input waits in the queue); message processing lets other
// handlers run nested, which the flags abbruch, klingt and laeuft keep apart.
#include <string>

#include "app/Colours.h"
#include "app/Unit1.h"
#include "game/Rules.h"
#include "toolkit/Sound.h"
#include "base/SysUtils.h"
#include "toolkit/Access.h"
#include "toolkit/System.h"

namespace Unit1 {

namespace {

// Waits ms while processing messages in every pass; false when a stop
// request came. The deadline holds across the wrap of the tick counter,
// where a plain comparison would end the wait at once. The clock is read
// once per pass: a pass whose messages ran past the deadline (a drag of
// the window, a synchronous sound) ends the wait instead of asking for
// the wrapped remainder.
bool BusyWait(std::uint32_t ms) {
  const std::uint32_t t = GetTickCount() + ms;
  for (;;) {
    Application->ProcessMessages();
    if (abbruch) return false;
    const std::uint32_t now = GetTickCount();
    if (!TickBefore(now, t)) return true;
    WaitForInput(t - now);
  }
}

}  // namespace

void TFormQuorl::strtClick(TObject*) {
  // A start that comes inside another handler, where the loop of a game
  // stopped a moment ago is still unwinding, acts once that loop has
  // returned, and only if Start could be clicked then (no game runs, no
  // panel covers it); one start waits at most: a game never runs inside
  // another one's loop, under a panel, or after the player stopped it.
  if (Application->InNestedHandler()) {
    Application->AfterHandlers(strt, [this] { strtClick(strt); });
    return;
  }
  no->Show();
  pu->Font()->SetColor(kScore);
  Label11->Font()->SetColor(kOptionText);
  karte(SND_ASYNC);
  gew->Hide();
  gew2->Hide();
  RuleStart();  // also marks the computer's first turn
  werk->SetEnabled(false);
  liste->SetEnabled(false);            // no panel opens over a running game
  dunkel->Picture()->Assign(nullptr);  // the bright board shows through; the shield stays
  makelc();
  strt->SetEnabled(false);
  pu->SetCaption("0");
  Application->ProcessMessages();
  Sleep(333);
  achtung->Show();
  acht2->SetVisible(achtung->Visible());
  Announce("Achtung");
  if (!BusyWait(1000)) return;
  achtung->Hide();
  acht2->SetVisible(achtung->Visible());
  if (!BusyWait(620)) return;
  ablauf();
}

void TFormQuorl::ablauf() {
  RuleExtend();
  HushAnnouncements();  // the tones are the player's to hear
  for (int i = 0; i <= stufe; ++i) {
    letzter = i == stufe;
    ton(RulePlayed(i));
    Application->ProcessMessages();
    if (abbruch) return;
  }
  Screen->SetCursor(crDefault);
  kursor();
  RuleHandOver();
  level->SetCaption(LevelText());
  level->Show();
  LabelC->SetCaption("  Spieler");
  LabelC->Font()->SetColor(kPlayerTurn);
  dunkel->Hide();
  Application->ProcessMessages();
  Announce(level->Caption());
  Announce("Du bist dran");
}

void TFormQuorl::ton(int img) {
  klingt = true;
  const char* letter = hund == 0 ? "n" : hund == 1 ? "h" : "k";
  if (!computer) Screen->SetCursor(crNone);  // the pointer hides while the pressed field is lit
  finden(img);
  bild->Show();
  Application->ProcessMessages();
  if (laut) PlaySound(letter + IntToStr(img + 1), SND_RESOURCE | SND_ASYNC);
  Sleep(175);
  if (computer) Sleep(schnell == 1 ? 100 : schnell == 2 ? 50 : 150);
  bild->Hide();
  Application->ProcessMessages();
  if (computer && !letzter) {
    Sleep(static_cast<std::uint32_t>(pause - static_cast<int>(tempo)));
  } else {
    Screen->SetCursor(crDefault);
  }
  klingt = false;
}

void TFormQuorl::finden(int img) {
  switch (img) {
    case 0: bild = gruen; break;
    case 1: bild = rot; break;
    case 2: bild = gelb; break;
    case 3: bild = blau; break;
    default: bild = braun; break;
  }
}

// The "Computer" display of a computer's turn. The turn itself (the
// speed-up and the flag) is marked by the rule that begins it: RuleStart at
// the start, RuleCount when the player completes a level.
void TFormQuorl::makelc() {
  LabelC->Font()->SetColor(kComputerTurn);
  LabelC->SetCaption("Computer");
  Announce("Computer");
}

void TFormQuorl::kursor() {
  // Setting the pointer to its own place makes the control under it hear
  // a move at the next processing, so its shape is chosen anew.
  TPoint p;
  GetCursorPos(p);
  SetCursorPos(p.X, p.Y);
}

}  // namespace Unit1
