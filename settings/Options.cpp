// The options panel and the column of option icons beside the board.
//
// The five options are shown at all times in a column of icons with
// captions right of the board. The options button opens Panel1, which
// covers the window; the column and the big title move onto it, beside
// the five switches. Every switch changes its option at once; "ok" moves
// the column back and stores the options.

#include <cstdint>
#include <string>

#include "app/Colours.h"
#include "app/Unit1.h"
#include "toolkit/Access.h"
#include "toolkit/Forms.h"
#include "ini/IniFile.h"
#include "toolkit/Sound.h"

namespace Unit1 {

// How far the column stands left of and above its place on the main
// window: 0, 0 there, 100, 50 on the options panel.
int versatzx = 0;
int versatzy = 0;

namespace {

int Right(const TControl* c) { return c->Left() + c->Width(); }
int Bottom(const TControl* c) { return c->Top() + c->Height(); }

void Picture(TImage* image, const char* name) { image->Picture()->LoadFromResourceName(name); }

}  // namespace

void TFormQuorl::werkClick(TObject*) {
  karte(SND_SYNC);
  versatzx = 100;
  versatzy = 50;
  eltern(Panel1);
  stelle();
  Panel1->Show();
}

// Stores all five options whether or not one changed. A refused write
// (read-only file, unwritable folder, full disk) is shown once and the
// panel closes all the same: the chosen options stay in force for this
// run, and the player is never kept from the board.
void TFormQuorl::okClick(TObject*) {
  karte(SND_SYNC);
  versatzx = 0;
  versatzy = 0;
  eltern(this);
  stelle();
  try {
    schreiben();
  } catch (const EIniFileException& e) { Application->ShowException(e); }
  Panel1->Hide();
}

// Each control keeps its Left and Top, now in the new parent's
// coordinates, and lies above the parent's other children (on the panel:
// above its background picture). Panel1 lies at (0, 0), so the title
// stays where it is on the screen.
void TFormQuorl::eltern(TWinControl* wc) {
  TControl* const moved[] = {lautsp, hnd, fuenf, uhr, neu, Label1, Label2, Label3, Label4, Label5, Label6, Label16};
  for (TControl* c : moved) c->SetParent(wc);
}

// Each step uses the places of the steps before it; the board's bounds
// count in the main window.
void TFormQuorl::stelle() {
  lautsp->SetLeft(Right(quorl) + 30 - versatzx);
  lautsp->SetTop(145 - versatzy);
  Label3->SetLeft(Right(lautsp) + 5);
  Label3->SetTop(lautsp->Top() + 7);
  hnd->SetLeft(lautsp->Left());
  hnd->SetTop(Bottom(lautsp) + 10);
  Label4->SetLeft(Label3->Left());
  Label4->SetTop(hnd->Top() + 7);
  fuenf->SetLeft(hnd->Left());
  fuenf->SetTop(Bottom(hnd) + 10);
  Label5->SetLeft(Label3->Left());
  Label5->SetTop(fuenf->Top() + 7);
  uhr->SetLeft(lautsp->Left());
  uhr->SetTop(Bottom(fuenf) + 10);
  neu->SetTop(Bottom(uhr) + 10);
  neu->SetLeft(uhr->Left());
  Label16->SetLeft(Label3->Left());
  Label16->SetTop(neu->Top() + 7);
  Label6->SetLeft(Label3->Left());
  Label6->SetTop(uhr->Top() + 7);
}

// Brings every picture, caption and colour that shows an option up to
// date, and the gap after a computer tone with it.
void TFormQuorl::opt() {
  ShowSkin();
  ShowSpeed();
  ShowFields();
  ShowSound();
  ShowToneSet();
}

// The skin: the icon, its caption and the switch.
void TFormQuorl::ShowSkin() {
  if (ohne) {
    Picture(neu, viel ? "sym5" : "symg");
    Label16->SetCaption("Zahlen");
    Picture(schneu, "schu");
  } else {
    Picture(neu, "symf");
    Label16->SetCaption("Farben");
    Picture(schneu, "scho");
  }
}

// The speed and the gap after a computer tone; a stored value outside 0..2
// counts as "Dynamik".
void TFormQuorl::ShowSpeed() {
  switch (schnell) {
    case 0:
      Picture(schschn, "scho");
      Picture(uhr, "uhr");
      Label6->SetCaption("Langsam");
      pause = 466;
      break;
    case 2:
      Picture(schschn, "schu");
      Picture(uhr, "uh3");
      Label6->SetCaption("Schnell");
      pause = 120;
      break;
    default:
      Picture(schschn, "mitt");
      Picture(uhr, "uh2");
      Label6->SetCaption("Dynamik");
      pause = 440;
      break;
  }
}

// Four or five fields: the ring covers the centre field while only four are
// played.
void TFormQuorl::ShowFields() {
  if (viel) {
    Picture(schfarb, "schu");
    Picture(fuenf, "zl5");
    kreis->Hide();
  } else {
    Picture(schfarb, "scho");
    Picture(fuenf, "zl4");
    kreis->Show();
  }
}

// Sound on or off: the switch, the caption and its colour, the icon.
void TFormQuorl::ShowSound() {
  if (laut) {
    Picture(schlaut, "scho");
    Label3->Font()->SetColor(kTitle);
    Label3->SetCaption("Ein");
    Picture(lautsp, "ls2");
  } else {
    Picture(schlaut, "schu");
    Label3->Font()->SetColor(kSoundOff);
    Label3->SetCaption("Aus");
    Picture(lautsp, "lsp");
  }
}

// The tone set, grey while sound is off; a stored value outside 0..2 counts
// as tones.
void TFormQuorl::ShowToneSet() {
  const TColor toneColour = laut ? kTitle : kSoundOff;
  switch (hund) {
    case 1:
      Picture(schhund, "schu");
      Label4->SetCaption("Bellen");
      Label4->Font()->SetColor(toneColour);
      Picture(hnd, laut ? "hnd" : "hn2");
      break;
    case 2:
      Picture(schhund, "mitt");
      Label4->SetCaption("Klingel");
      Label4->Font()->SetColor(toneColour);
      Picture(hnd, laut ? "wck" : "wckg");
      break;
    default:
      Picture(schhund, "scho");
      Label4->SetCaption("Töne");
      Label4->Font()->SetColor(toneColour);
      Picture(hnd, laut ? "not" : "no2");
      break;
  }
}

// Gives the board, the lit fields and the failure texts the chosen skin.
void TFormQuorl::einsetzen() {
  Picture(dunkel, ohne ? "sig" : "sid");
  Picture(quorl, ohne ? "six" : "sim");
  Picture(braun, ohne ? "braung" : "braun");
  Picture(gruen, ohne ? "grng" : "grn");
  Picture(rot, ohne ? "rt2" : "rt1");
  Picture(gelb, ohne ? "gl2" : "gl1");
  Picture(blau, ohne ? "bl2" : "bl1");
  leider->Font()->SetColor(ohne ? kFailureNumbers : kFailureColours);
  falsch->Font()->SetColor(leider->Font()->Color());
}

// The switches change their option before the click sound, so switching
// the sound off is silent and switching it on is heard. Each says the
// option's new value as its caption beside the board shows it.

void TFormQuorl::schlautClick(TObject*) {
  laut = !laut;
  klick(SND_ASYNC);
  opt();
  Announce("Ton " + Label3->Caption());
}

// Tones, bell, bark, tones: the lever goes up, middle, down, up.
void TFormQuorl::schhundClick(TObject*) {
  switch (hund) {
    case 0: hund = 2; break;
    case 2: hund = 1; break;
    default: hund = 0; break;
  }
  klick(SND_ASYNC);
  opt();
  Announce(Label4->Caption());
}

void TFormQuorl::schfarbClick(TObject*) {
  viel = !viel;
  klick(SND_ASYNC);
  opt();
  Announce(viel ? "5 Felder" : "4 Felder");
}

// "Langsam", "Dynamik", "Schnell", "Langsam".
void TFormQuorl::schschnClick(TObject*) {
  switch (schnell) {
    case 0: schnell = 1; break;
    case 1: schnell = 2; break;
    default: schnell = 0; break;
  }
  klick(SND_ASYNC);
  opt();
  Announce(Label6->Caption());
}

void TFormQuorl::schneuClick(TObject*) {
  ohne = !ohne;
  klick(SND_ASYNC);
  opt();
  einsetzen();
  Announce(Label16->Caption());
}

}  // namespace Unit1
