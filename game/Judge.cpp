// The player's side of a game: the hand over the fields, judging each
// press, handing the turn back to the computer, the failure and win
// displays, the end of a game and the stop button.
#include "app/Colours.h"
#include "app/Unit1.h"
#include "game/Rules.h"
#include "toolkit/Sound.h"
#include "base/SysUtils.h"
#include "toolkit/Access.h"
#include "toolkit/System.h"

namespace Unit1 {

namespace {

// The field's picture covers the form point: inside the image's bounds and
// not the colour around the field. Read even while the image is hidden.
bool Hits(TImage* field, int x, int y) {
  if (!PtInRect(field->BoundsRect(), {x, y})) return false;
  return field->Picture()->Pixel(x - field->Left(), y - field->Top()) != randfarbe;
}

// A caption of capitals as it is said in a phrase: "FALSCH" is "falsch".
std::string Spoken(std::string caption) {
  for (char& c : caption)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return caption;
}

}  // namespace

void TFormQuorl::quorlMouseMove(TObject* Sender, TShiftState, int X, int Y) {
  if (!laeuft) return;
  auto* c = static_cast<TControl*>(Sender);
  X += c->Left();
  Y += c->Top();
  quorl->SetCursor(crDefault);
  kreis->SetCursor(crDefault);
  // A point inside the centre field's bounds counts for it alone.
  if (PtInRect(braun->BoundsRect(), {X, Y})) {
    if (Hits(braun, X, Y)) quorl->SetCursor(100);
    return;
  }
  for (TImage* f : {blau, rot, gelb, gruen}) {
    if (!PtInRect(f->BoundsRect(), {X, Y})) continue;
    if (Hits(f, X, Y)) quorl->SetCursor(100);
    kreis->SetCursor(100);
    return;
  }
}

void TFormQuorl::quorlMouseDown(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
  // Any mouse button presses a field.
  if (quorl->Cursor() != 100 || !laeuft || klingt) return;
  auto* c = static_cast<TControl*>(Sender);
  X += c->Left();
  Y += c->Top();
  // No point is opaque in two fields, so the first field hit is the one.
  // A press where no field is hit presses nothing.
  for (TImage* f : {braun, rot, gelb, gruen, blau}) {
    if (Hits(f, X, Y)) {
      druecken(f->Tag());
      return;
    }
  }
}

// One press of a field, by the mouse or by its key: judged, shown with its
// tone, counted, and what follows it.
void TFormQuorl::druecken(int field) {
  if (!RuleJudge(field)) {
    // From the wrong press until the list is open no key acts, and a key
    // held through the display types nothing into the name field.
    const auto held = Application->HoldKeys();
    // zeigeschild: the marker on the field that was pressed wrongly.
    schild->SetLeft(schildpunkte[field].X);
    schild->SetTop(schildpunkte[field].Y);
    schild->Show();
    Application->ProcessMessages();
    fehler();
    ende();
    return;
  }
  ton(field);
  // A stop or a close during the lit field has ended the game: this
  // press neither counts nor hands the turn over.
  if (abbruch) return;
  const PressResult result = RuleCount();
  pu->SetCaption(IntToStr(punkte));
  Announce(pu->Caption());
  if (result == PressResult::Correct) return;
  if (result == PressResult::LevelComplete) {
    // The computer's next turn runs inside this press.
    kursor();
    makelc();
    dunkel->Show();
    Application->ProcessMessages();
    Sleep(1000);
    ablauf();
    return;
  }
  // Won.
  const auto held = Application->HoldKeys();  // as for a loss
  anzeige = true;
  Sleep(50);
  if (laut) PlaySound("gewo", SND_RESOURCE | SND_ASYNC);
  dunkel->Show();
  gew->Show();
  gew2->Show();
  pu->Font()->SetColor(clLime);
  Label11->Font()->SetColor(clLime);
  Announce("Gewonnen");
  if (ReducedMotion()) leuchten(8);
  else blinken(8);
  Sleep(1333);
  anzeige = false;
  ende();
  showliste(true);
  gew->Hide();
  gew2->Hide();
  pu->Font()->SetColor(kScore);
  Label11->Font()->SetColor(kOptionText);
  pu->SetCaption("0");
}

bool TFormQuorl::kreisSchiebt() { return dunkel->Visible(); }

void TFormQuorl::kreisMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (kreisSchiebt()) {
    // Deliberate: X and Y stay relative to the ring, so the rectangle of the
    // options button is tested in ring coordinates and a drag from the
    // ring always starts.
    schieben(X, Y, Button);
  } else if (kreis->Cursor() == 100) {
    quorlMouseDown(Sender, Button, Shift, X, Y);
  }
}

void TFormQuorl::fehler() {
  anzeige = true;
  if (laut) {
    PlaySound("err", SND_RESOURCE);
    PlaySound("endex", SND_RESOURCE | SND_ASYNC);
  }
  no->Hide();
  finden(RuleDue());  // the field that was due lights up
  bild->Show();
  dunkel->Show();
  blinken(2);
  leider->Show();
  falsch->Show();
  Application->ProcessMessages();
  Announce("Leider " + Spoken(falsch->Caption()));
  Sleep(2400);
  leider->Hide();
  falsch->Hide();
  bild->Hide();
  pu->SetCaption("0");
  anzeige = false;
  showliste(true);
}

void TFormQuorl::blinken(int wm) {
  for (int k = 0; k <= wm; ++k) {
    dunkel->Picture()->Assign(quorl->Picture());
    Application->ProcessMessages();
    Sleep(125);
    dunkel->Picture()->LoadFromResourceName(ohne ? "sig" : "sid");
    Application->ProcessMessages();
    Sleep(125);
  }
}

// The win display for a player who asked for less motion: the board stands
// lit for as long as blinken(wm) flashes it and goes dark for its last
// phase, so the display keeps its length and its end.
void TFormQuorl::leuchten(int wm) {
  if (wm < 0) return;
  dunkel->Picture()->Assign(quorl->Picture());
  Application->ProcessMessages();
  Sleep(static_cast<std::uint32_t>(250 * (wm + 1) - 125));
  dunkel->Picture()->LoadFromResourceName(ohne ? "sig" : "sid");
  Application->ProcessMessages();
  Sleep(125);
}

void TFormQuorl::ende() {
  achtung->Hide();
  schild->Hide();
  acht2->SetVisible(achtung->Visible());
  RuleEnd();
  // A stop during an end display ends the game at once, but Start, the
  // options and the list stay disabled until the display has ended with
  // the list for its score: a game started inside it would be ended by it
  // and take that score, and a panel opened over it would hide the list.
  strt->SetEnabled(!anzeige);
  level->Hide();
  LabelC->Font()->SetColor(kDarkRed);
  LabelC->SetCaption("Am Zug?");
  dunkel->Show();
  dunkel->Picture()->LoadFromResourceName(ohne ? "sig" : "sid");
  werk->SetEnabled(!anzeige);
  liste->SetEnabled(!anzeige);
  no->Hide();
}

void TFormQuorl::noClick(TObject*) {
  abbruch = true;
  Application->ProcessMessages();
  karte(SND_ASYNC);
  pu->SetCaption("0");
  ende();
}

}  // namespace Unit1
