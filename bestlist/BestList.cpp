// The best-list screen: Panel2 over the whole window with the ten ranks,
// read afresh from the settings file at every opening. After a game the
// score just reached is placed on its rank and a name field opens there;
// the player on rank 1 may clear a full list after a question (Panel3).
//
// The list has no copy in memory besides the row labels b1 .. b10: their
// captions are the entries ("%.3d" score, a blank, the name), their font
// colours mark winners, the new entry and a full list.

#include <exception>
#include <string>

#include "app/Colours.h"
#include "app/Unit1.h"
#include "bestlist/Placing.h"
#include "toolkit/Sound.h"
#include "base/SysUtils.h"
#include "toolkit/Access.h"

namespace Unit1 {

namespace {

std::string First3(const TLabel* row) { return Unit1::First3(row->Caption()); }

}  // namespace

void TFormQuorl::showliste(bool b) {
  if (Application->Terminated()) return;  // closing during a display: no list
  TLabel* const rows[10] = {b1, b2, b3, b4, b5, b6, b7, b8, b9, b10};

  bestlesen();
  bester = false;
  Edit1->SetText("");
  Edit1->Hide();

  for (TLabel* row : rows) {
    zeile = row;
    zeile->Font()->SetColor(First3(zeile) == zieltext ? clLime : clYellow);
  }

  const int newRank = b ? PlaceScore(rows) : 0;  // rank of the new entry; 0: none
  const bool full = First3(b10) != "000";
  if (full) ColourFullList(rows, newRank);

  Label1->SetParent(Panel2);
  Label2->SetParent(Panel2);
  Panel2->Show();

  ShowPrompt(b);
  PlaceListButtons(full);
  // What the prompt line says, with the rank and the score of a new entry.
  if (newRank > 0) {
    Announce(Format("Platz %d mit %d %s: gib deinen Namen ein", newRank, punkte, punkte == 1 ? "Punkt" : "Punkten"));
  } else {
    Announce(nam->Caption());
  }
}

// Places the score just reached on the first rank whose number is lower
// and opens the name field there; returns that rank, 0 when none is lower.
// Only texts move; the colours stay with the ranks.
int TFormQuorl::PlaceScore(TLabel* const (&rows)[10]) {
  ListRows texts;
  for (int i = 0; i < 10; ++i) texts[i] = rows[i]->Caption();
  const int i = PlaceEntry(texts, punkte, Format("%.3d", punkte));
  if (i == 0) return 0;
  for (int k = i; k <= 10; ++k) rows[k - 1]->SetCaption(texts[k - 1]);
  zeile = rows[i - 1];
  if (i == 1) bester = true;
  Edit1->SetTop(listtop + 20 * (i - 1));
  Edit1->Show();
  const TColor c = punkte >= ziel ? clAqua : clWhite;
  zeile->Font()->SetColor(c);
  Edit1->Font()->SetColor(c);
  return i;
}

// On a full list every rank but the new entry's turns orange, or stays
// green for a winner.
void TFormQuorl::ColourFullList(TLabel* const (&rows)[10], int newRank) {
  for (int i = 1; i <= 10; ++i) {
    if (i == newRank) continue;
    rows[i - 1]->Font()->SetColor(First3(rows[i - 1]) == zieltext ? clLime : kFullList);
  }
}

// The prompt line: asks for the name when a score was placed, else says
// why not; centred on the window.
void TFormQuorl::ShowPrompt(bool b) {
  if (Edit1->Visible()) {
    ok2->SetEnabled(false);
    nam->SetCaption("Gib deinen Namen ein");
    Edit1->SetFocus();
  } else {
    ok2->SetEnabled(true);
    if (!b) nam->SetCaption("Übersicht");
    else if (punkte == 1) nam->SetCaption("1 Punkt reicht nicht");
    else nam->SetCaption(IntToStr(punkte) + " Punkte reichen nicht");
  }
  nam->SetLeft((Width() - nam->Width()) / 2);
}

// The clear button, enabled only for the best player of a full list, the
// rule text beside it, and the places of the two buttons.
void TFormQuorl::PlaceListButtons(bool full) {
  const int W = Width(), H = Height();
  loesch->SetEnabled(false);
  loesch->Hide();
  ListRows shown;
  for (int i = 0; TLabel * row : {b1, b2, b3, b4, b5, b6, b7, b8, b9, b10}) shown[i++] = row->Caption();
  if ((benutzer == listuser || bester) && MayBeCleared(shown)) {
    loesch->Show();
    loesch->SetEnabled(true);
    ok2->SetTop(H - 62);
    Label15->Hide();
  } else if (full && !bester) {
    loesch->Show();
    ok2->SetTop(H - 52);
    Label15->Show();
  } else {
    Label15->Hide();
    ok2->SetTop(H - 62);
  }

  if (loesch->Visible()) {
    const int t = (W - ok2->Width() - loesch->Width()) / 3;
    ok2->SetLeft(t + 7);
    loesch->SetLeft(ok2->Left() + ok2->Width() + t - 13);
  } else {
    ok2->SetLeft(ok->Left());
  }
  loesch->SetTop(ok2->Top());
}

void TFormQuorl::listeClick(TObject*) {
  karte(SND_SYNC);
  showliste(false);
}

void TFormQuorl::Edit1Change(TObject*) { ok2->SetEnabled(!Edit1->Visible() || !Edit1->Text().empty()); }

void TFormQuorl::Edit1KeyPress(TObject*, char32_t& Key) {
  if (Key == U'*' || Key == 27) {
    Key = 0;
    return;
  }
  if (Key == 13) {
    Key = 0;
    if (ok2->Enabled()) ok2Click(ok2);
    return;
  }
  if (Edit1->Text().empty()) {
    if (Key == U' ') {
      Key = 0;
      return;
    }
    // Deliberate: once per game, and whatever key comes first uses it up,
    // even a digit or Backspace; a first letter typed after erasing the
    // field stays as typed, so a player can keep a lower-case name.
    if (!gross) {
      gross = true;
      Key = UpperChar(Key);
    }
  }
  if (Key != 8) klick(SND_ASYNC);
}

// A name that was typed is stored with the list; the screen closes either
// way. Edit1 keeps its text until the next opening empties it. The entry
// is built afresh from the score and the name, so confirming again after
// a refused write stores the name once. The name is written before the
// button's sound, so a page left during the sound keeps it; a refused
// write still shows its box after the sound and ends the handler there.
void TFormQuorl::ok2Click(TObject*) {
  std::exception_ptr refused;
  if (Edit1->Visible() && !Edit1->Text().empty()) {
    zeile->SetCaption(Format("%.3d", punkte) + " " + Edit1->Text());
    try {
      bestschreiben(false);
    } catch (...) { refused = std::current_exception(); }
  }
  karte(SND_SYNC);
  if (refused) std::rethrow_exception(refused);
  Label1->SetParent(this);
  Label2->SetParent(this);
  Panel2->Hide();
}

// The question is modal over the list: it takes the focus, so no key
// reaches the name field below it while it is shown.
void TFormQuorl::loeschClick(TObject*) {
  karte(SND_SYNC);
  Panel3->Show();
  Panel3->SetFocus();
}

// The list is cleared and stored; a pending new entry is dropped with it.
// The screen stays open on the empty list.
void TFormQuorl::jaClick(TObject*) {
  karte(SND_SYNC);
  loesch->Hide();
  ok2->SetLeft(ok->Left());
  Edit1->Hide();
  nam->SetCaption("Übersicht");
  nam->SetLeft((Width() - nam->Width()) / 2);
  const std::string erster = bester ? b1->Caption() : "";
  bester = false;
  for (TLabel* row : {b1, b2, b3, b4, b5, b6, b7, b8, b9, b10}) {
    row->SetCaption(kFreeRank);
    row->Font()->SetColor(clYellow);
  }
  bestschreiben(true, erster);
  ok2->SetEnabled(true);
  Panel3->Hide();
}

void TFormQuorl::neinClick(TObject*) {
  karte(SND_SYNC);
  if (Edit1->CanFocus()) Edit1->SetFocus();
  Panel3->Hide();
}

}  // namespace Unit1
