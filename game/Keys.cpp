// Playing with the keyboard: the digit of a field's tone presses that
// field, Enter or the space bar start a game, Escape stops it. The layer
// only adds ways in; every press goes the mouse's way through druecken, and
// nothing changes for a player who uses the mouse.
#include "app/Unit1.h"

namespace Unit1 {

namespace {

// The field whose tone carries the key's digit (1 green ... 5 brown), on
// the main row or the keypad; -1 for any other key.
int KeyField(int key) {
  for (int base : {VK_0, VK_NUMPAD0}) {
    if (key >= base + 1 && key <= base + 5) return key - base - 1;
  }
  return -1;
}

}  // namespace

void TFormQuorl::PressFieldByKey(int f) {
  // The guards of a mouse press, without the hover rule: only in a running
  // game, not while a field is lit, not while the shield covers the board
  // (countdown, playback, level pause, end displays). Dropped, not queued.
  if (!laeuft || klingt || dunkel->Visible()) return;
  if (f == 4 && !viel) return;  // no centre field in a game with four
  druecken(f);
}

bool TFormQuorl::StartByKey() {
  // As a click on the start button, which acts only while it is enabled.
  if (!strt->Visible() || !strt->Enabled()) return false;
  strtClick(strt);
  return true;
}

bool TFormQuorl::StopByKey() {
  // As a click on the stop button, which shows only during a game.
  if (!no->Visible() || !no->Enabled()) return false;
  noClick(no);
  return true;
}

void TFormQuorl::FormKeyDown(TObject*, int& Key, TShiftState, bool Repeat) {
  // The options panel and the best list cover the board and its buttons;
  // their own keys (the name field's) go on to them untouched.
  if (Panel1->Visible() || Panel2->Visible() || Panel3->Visible()) return;
  // A key held down acts once: the keyboard's repeats do nothing.
  if (Repeat) return;

  if (const int field = KeyField(Key); field >= 0) {
    Key = 0;
    PressFieldByKey(field);
  } else if (Key == VK_RETURN || Key == VK_SPACE) {
    // Taken only when it acts: otherwise it goes on as any key.
    const int key = Key;
    Key = 0;
    if (!StartByKey()) Key = key;
  } else if (Key == VK_ESCAPE) {
    const int key = Key;
    Key = 0;
    if (!StopByKey()) Key = key;
  }
}

}  // namespace Unit1
