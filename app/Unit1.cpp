// The main window: reading its layout, creating it, painting its
// background once, and its window-level handlers.
#include "app/Unit1.h"

#include <map>
#include <type_traits>
#include <utility>

#include "app/Colours.h"
#include "toolkit/FormReader.h"
#include "toolkit/Resources.h"
#include "toolkit/Sound.h"
#include "base/SysUtils.h"
#include "toolkit/System.h"
#include "settings/SharedFolder.h"

namespace Unit1 {

// Both stay 0 until SetUpWindow gives them the board's origin, which the placing steps then add to
// their offsets.
int brettx = 0, bretty = 0;
TColor randfarbe = 0;
int listtop = 0;
TPoint schildpunkte[5];
bool bester = false;
TLabel* zeile = nullptr;
TImage* bild = nullptr;
TFormQuorl* FormQuorl = nullptr;

namespace {

// Scratch space of form creation for the textures and the rail dot.
TBitmap* scratch = nullptr;

// Copies the resource by its stated size, so the text needs no closing zero byte. A missing layout
// throws, since no window can be built without it.
std::string LayoutText() {
  auto res = FindResource(RT_FORM, "TFORMQUORL");
  if (!res) throw Exception("The window's layout is missing");
  return std::string(reinterpret_cast<const char*>(res->data), res->size);
}

// Points the field named after a component at the component the layout
// created; false when there is none or it has another class.
template <auto Field>
bool Set(TFormQuorl& form, TComponent* c) {
  using T = std::remove_pointer_t<std::remove_reference_t<decltype(form.*Field)>>;
  // The cast gives null both for a missing component and for one of another class, so the one test
  // below covers both cases.
  form.*Field = dynamic_cast<T*>(c);
  return form.*Field != nullptr;
}

// Pairs a layout name with the Set instance for its field. The instances share one signature
// although the fields differ in type, which lets labels, images, buttons and panels stand in a
// single table.
struct ComponentField {
  const char* name;
  bool (*set)(TFormQuorl&, TComponent*);
};

// Every component the code names (app/Components.h).
const ComponentField kComponentFields[] = {
#define QUORL_COMPONENT_ENTRY(Class, name) {#name, Set<&TFormQuorl::name>},
    QUORL_COMPONENTS(QUORL_COMPONENT_ENTRY)
#undef QUORL_COMPONENT_ENTRY
};

}  // namespace

TFormQuorl::TFormQuorl(TComponent* owner) : TForm(owner) {
  using Notify = void (TFormQuorl::*)(TObject*);
  using Mouse = void (TFormQuorl::*)(TObject*, TMouseButton, TShiftState, int, int);
  // The handlers the layout names, each by the name of its method.
#define QUORL_HANDLER(name) \
  { #name, &TFormQuorl::name }
  const std::map<std::string, Notify> notify = {
      QUORL_HANDLER(FormCreate),   QUORL_HANDLER(FormDestroy),  QUORL_HANDLER(miniClick),
      QUORL_HANDLER(ausClick),     QUORL_HANDLER(werkClick),    QUORL_HANDLER(okClick),
      QUORL_HANDLER(schlautClick), QUORL_HANDLER(schhundClick), QUORL_HANDLER(schfarbClick),
      QUORL_HANDLER(schschnClick), QUORL_HANDLER(schneuClick),  QUORL_HANDLER(strtClick),
      QUORL_HANDLER(noClick),      QUORL_HANDLER(listeClick),   QUORL_HANDLER(ok2Click),
      QUORL_HANDLER(loeschClick),  QUORL_HANDLER(jaClick),      QUORL_HANDLER(neinClick),
      QUORL_HANDLER(Edit1Change),
  };
  const std::map<std::string, Mouse> mouse = {
      QUORL_HANDLER(FormMouseDown),  QUORL_HANDLER(dunkelMouseDown), QUORL_HANDLER(Image2MouseDown),
      QUORL_HANDLER(quorlMouseDown), QUORL_HANDLER(kreisMouseDown),
  };
#undef QUORL_HANDLER
  // Where each handler that moves the window does so, by the same tests:
  // what a desktop that moves the window by itself asks before the press.
  using Moves = std::function<bool(int, int)>;
  const std::map<std::string, Moves> moves = {
      {"FormMouseDown", [this](int x, int y) { return schiebbar(x, y); }},
      {"dunkelMouseDown", [this](int x, int y) { return dunkelSchiebt() && schiebbar(x, y); }},
      {"Image2MouseDown", [this](int x, int y) { return Image2Schiebt(x, y) && schiebbar(x, y); }},
      {"kreisMouseDown", [this](int x, int y) { return kreisSchiebt() && schiebbar(x, y); }},
  };
  LayoutEventBinder binder;
  binder.bind = [&](TComponent* comp, const std::string& event, const std::string& handler) -> bool {
    if (event == "OnClose" && handler == "FormClose") {
      OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
      return true;
    }
    if (auto it = notify.find(handler); it != notify.end()) {
      Notify m = it->second;
      TNotifyEvent h = [this, m](TObject* s) { (this->*m)(s); };
      if (event == "OnCreate" && comp == this) OnCreate = h;
      else if (event == "OnDestroy" && comp == this) OnDestroy = h;
      else if (event == "OnClick") static_cast<TControl*>(comp)->OnClick = h;
      else if (event == "OnChange") static_cast<TEdit*>(comp)->OnChange = h;
      else return false;
      return true;
    }
    if (handler == "quorlMouseMove" && event == "OnMouseMove") {
      static_cast<TControl*>(comp)->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        quorlMouseMove(s, sh, x, y);
      };
      return true;
    }
    if (event == "OnKeyPress" && handler == "Edit1KeyPress") {
      static_cast<TWinControl*>(comp)->OnKeyPress = [this](TObject* s, char32_t& k) { Edit1KeyPress(s, k); };
      return true;
    }
    if (auto it = mouse.find(handler); it != mouse.end() && event == "OnMouseDown") {
      Mouse m = it->second;
      static_cast<TControl*>(comp)->OnMouseDown = [this, m](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        (this->*m)(s, b, sh, x, y);
      };
      if (auto at = moves.find(handler); at != moves.end()) static_cast<TControl*>(comp)->OnMoveTest = at->second;
      return true;
    }
    return false;
  };
  RegisterPictBtnLayout();
  ReadLayout(this, LayoutText(), binder);

  // The fields name the components the layout created.
  for (const ComponentField& f : kComponentFields)
    if (!f.set(*this, FindComponent(f.name))) throw Exception(std::string("The window's layout has no ") + f.name);

  // Every key reaches the keyboard layer first, whatever has the focus.
  SetKeyPreview(true);
  OnKeyDown = [this](TObject* s, int& k, TShiftState sh, bool r) { FormKeyDown(s, k, sh, r); };
  // And every press of a game controller's button.
  OnPadDown = [this](TObject* s, int button) { return FormPadDown(s, button); };
  Application->SetAccessList([this] { return bedienung(); });
}

TFormQuorl::~TFormQuorl() {
  if (Application) Application->SetAccessList(nullptr);
}

// Creates the window: each step places or paints a part of it, in this
// order, since later steps read the places and sizes earlier ones set.
void TFormQuorl::FormCreate(TObject*) {
  SetUpWindow();            // buffering, width and colour; the settings file and the user
  scratch = new TBitmap();  // scratch space for textures and the rail dot
  PlaceCloseButtons();      // close and minimise at the top right; the background fills the window
  PlaceBoard();             // the board and its five fields at the board's origin
  ReadOptionsAndSkin();     // the options and the skin's pictures; the height follows the board
  PlacePanels();            // the three panels, the options' ok button, the panels' backgrounds
  PaintBackgrounds();       // textures, the question's cut-out, bevelled frames, the list field
  PlaceTitleAndButtons();   // title, centre disc, cursors, start/options/list buttons, dark board
  PlaceListRows();          // the best list's rows, their rank numbers, the name field
  PlaceOptionColumn();      // the option icons beside the board, whose turn, the score
  PlaceOptionsPanel();      // switches, options title, instruction, rule text, version, arrow
  PlaceMessages();          // list title, board messages, stop over close, marker points
  PlaceQuestion();          // the question before clearing the list and its two buttons
  PaintRails();             // the rails beside the switches on the options panel
  PlaceLevel();             // the level label under the title
  TBitmap* done = scratch;  // cleared before it is freed
  scratch = nullptr;
  delete done;
}

void TFormQuorl::SetUpWindow() {
  SetDoubleBuffered(true);
  // Pads to three digits: a target of 91 becomes "091".
  zieltext = Format("%.3d", ziel);
  Application->OnRestore = [this](TObject* s) { AppRestore(s); };
  // ordner ends its result in "/", so the file name is simply appended. When there is no such
  // folder it returns "", and the path is then the bare file name, relative to the current
  // directory.
  inidatei = ordner(CSIDL_COMMON_DOCUMENTS) + kFileName;
  benutzer = benutzername();
  // Much of the upper edge hangs on this 15: PlaceCloseButtons derives the close button's top from
  // it, and the other buttons, the title's left margin and the panel titles follow in later steps.
  Label1->SetTop(15);
  randfarbe = kFieldSurround;
  SetClientWidth(500);  // a fixed size in pixels, whatever the desktop's scaling
  SetColor(kWindowColour);
  // The origin must be set before PlaceBoard and PlaceMessages, which add their offsets to it.
  brettx = 50;
  bretty = 70;
}

void TFormQuorl::PlaceCloseButtons() {
  aus->SetTop(Label1->Top() + 5);
  mini->SetTop(aus->Top());
  // The distance to the right edge equals the distance to the top: with Label1 at 15 both are 20,
  // so a button of width w starts at 480 - w.
  aus->SetLeft(ClientWidth() - aus->Top() - aus->Width());
  mini->SetLeft(aus->Left() - 2 - mini->Width());

  hig->SetAlign(alClient);
}

// Green is placed first, because red takes its top and yellow its left from it, and blue then
// takes its left from red and its top from yellow. With the origin at (50, 70) green lies at (69,
// 86), red at (190, 87), yellow at (68, 208), blue at (190, 208) and brown at (149, 165).
void TFormQuorl::PlaceBoard() {
  quorl->SetBounds(brettx, bretty, quorl->Width(), quorl->Height());
  gruen->SetBounds(brettx + 19, bretty + 16, gruen->Width(), gruen->Height());
  rot->SetTop(gruen->Top() + 1);
  rot->SetLeft(brettx + 140);
  gelb->SetLeft(gruen->Left() - 1);
  gelb->SetTop(bretty + 138);
  blau->SetLeft(rot->Left());
  blau->SetTop(gelb->Top());
  braun->SetBounds(brettx + 99, bretty + 95, braun->Width(), braun->Height());
}

// The options are read before the skin is put in, as the choice of skin is one of them. The
// window's height is settled only at the end of this step, so code that reads Height or
// ClientHeight, such as PlacePanels and PaintBackgrounds, has to run later.
void TFormQuorl::ReadOptionsAndSkin() {
  lesen();
  einsetzen();

  SetClientHeight(quorl->Top() + quorl->Height() + 50);
}

void TFormQuorl::PlacePanels() {
  // Set before the panels because the question panel takes its top from this label.
  nam->SetTop(50);

  const int W = Width(), H = Height();
  Panel1->SetBounds(0, 0, W, H);
  Panel2->SetBounds(0, 0, W, H);
  Panel3->SetWidth(W - 150);
  Panel3->SetHeight(330);
  Panel3->SetTop(nam->Top());
  // Works out to 75 for every W, since the panel is 150 narrower than the window.
  Panel3->SetLeft((W - Panel3->Width()) / 2);
  Panel1->SetColor(Color());
  Panel2->SetColor(Color());
  Panel3->SetColor(Color());

  ok->SetLeft((ClientWidth() - ok->Width()) / 2);
  ok->SetTop(H - 75);

  // The pictures start at (0, 0) because their coordinates count from their own panel. They take
  // the panels' final sizes, so this follows the sizing above and precedes the painting.
  Image1->SetBounds(0, 0, Panel1->Width(), Panel1->Height());
  Image3->SetBounds(0, 0, Panel3->Width(), Panel3->Height());
  Image2->SetBounds(0, 0, Panel2->Width(), Panel2->Height());
}

void TFormQuorl::PaintBackgrounds() {
  const int W = Width();
  // The textures, one row and one column more than fit whole.
  const std::pair<const char*, TImage*> tiles[] = {{"zll", hig}, {"ltp", Image1}, {"hig", Image2}};
  for (const auto& [name, target] : tiles) {
    scratch->LoadFromResourceName(name);
    scratch->SetTransparent(false);
    int tw = scratch->Width(), th = scratch->Height();
    if (tw <= 0 || th <= 0) continue;
    for (int j = 0; j <= ClientHeight() / th; ++j)
      for (int i = 0; i <= ClientWidth() / tw; ++i) target->Canvas()->Draw(tw * i, th * j, scratch);
  }

  // The question panel shows the plain texture under it.
  Image3->Canvas()->CopyRect(Rect(0, 0, Panel3->Width(), Panel3->Height()), *Image2->Canvas(), Panel3->BoundsRect());

  border(hig->Canvas(), kBevelLight, kBevelShadow, true, 5);
  border(Image1->Canvas(), kBevelLight, kBevelShadow, false, 6);
  border(Image2->Canvas(), kBevelLight, kBevelShadow, false, 6);

  TCanvas* list = Image2->Canvas();
  list->Pen.Color = kListOutline;
  list->Brush.Color = clBlack;
  list->Brush.Style = bsSolid;
  list->Rectangle(118, 81, W - 118, 300);
}

void TFormQuorl::PlaceTitleAndButtons() {
  Label15->SetTop(307);

  Label1->SetLeft(aus->Top());
  // Label2 follows Label1 two pixels to the right and down, so the two must be moved together;
  // later steps use Label2 as their reference for the margins.
  Label2->SetBounds(Label1->Left() + 2, Label1->Top() + 2, Label2->Width(), Label2->Height());

  kreis->SetBounds(braun->Left() - 1, braun->Top() - 1, kreis->Width(), kreis->Height());

  Screen->SetCursors(100, LoadCursor("hnd"));
  Screen->SetCursors(99, LoadCursor("org"));

  // The buttons are strung from right to left, each starting from the left edge of the one placed
  // before it: mini, liste, werk, strt. Changing the order of these lines would read a position
  // that is not set yet.
  liste->SetLeft(mini->Left() - 2 - werk->Width());
  liste->SetTop(aus->Top());
  werk->SetLeft(liste->Left() - 2 - werk->Width());
  werk->SetTop(aus->Top());
  strt->SetLeft(werk->Left() - 2 - strt->Width());
  strt->SetTop(aus->Top());

  // Covers the board exactly, so it needs the board's final size and comes after the skin has been
  // put in.
  dunkel->SetBounds(quorl->Left(), quorl->Top(), quorl->Width(), quorl->Height());
}

void TFormQuorl::PlaceListRows() {
  listtop = 92;
  for (int i = 1; i <= 10; ++i) {
    // Neither lookup can come back null here: the constructor has already refused a layout without
    // b1 to b10 and c1 to c10 as labels.
    auto* b = static_cast<TControl*>(FindComponent("b" + IntToStr(i)));
    auto* c = static_cast<TControl*>(FindComponent("c" + IntToStr(i)));
    // Rows are 20 pixels apart: row 1 lies at 92 and row 10 at 9 * 20 + 92 = 272.
    int top = (i - 1) * 20 + listtop;
    b->SetLeft(167);
    b->SetTop(top);
    c->SetTop(top);
    // The rank 10 has two digits and starts 5 pixels further left, which keeps the numbers roughly
    // aligned on the right.
    c->SetLeft(i == 10 ? 137 : 142);
  }

  Edit1->SetLeft(207);
}

void TFormQuorl::PlaceOptionColumn() {
  // Runs first because LabelC, Label11 and through them pu are placed from the position of lautsp,
  // one of the option icons.
  stelle();

  LabelC->SetLeft(quorl->Left() + quorl->Width() + 20);
  LabelC->SetTop(lautsp->Top() - 75);

  Label11->SetLeft(lautsp->Left() + 4);
  Label11->SetTop(LabelC->Top() + LabelC->Height() + 11);
  pu->SetTop(Label11->Top());
  pu->SetLeft(Label11->Left() + Label11->Width() + 5);
}

void TFormQuorl::PlaceOptionsPanel() {
  const int W = Width(), H = Height();
  schlaut->SetTop(95);
  schlaut->SetLeft(180);
  // Each switch hangs 10 pixels below the bottom of the one before, so a change of one picture's
  // height moves all those under it. The rails in PaintRails have fixed coordinates and do not
  // move along.
  TImage* previous = schlaut;
  for (TImage* s : {schhund, schfarb, schschn, schneu}) {
    s->SetLeft(schlaut->Left());
    s->SetTop(previous->Top() + previous->Height() + 10);
    previous = s;
  }

  Label7->SetTop(Label2->Top() + 3);
  Label8->SetTop(Label7->Top() - 2);
  // Leaves the same margin on the right as Label2 has on the left. Label8 then sits 2 pixels up
  // and to the left of Label7, and Label9 and pfl follow below, so Label7 has to be placed before
  // them.
  Label7->SetLeft(W - Label7->Width() - Label2->Left());
  Label8->SetLeft(Label7->Left() - 2);

  Label15->SetLeft((W - Label15->Width()) / 2);
  Label9->SetLeft((W - Label9->Width()) / 2);
  Label9->SetTop(Label7->Top() + Label7->Height() + 1);

  Label10->SetLeft(Label1->Left());
  Label10->SetTop(H - 35);

  pfl->SetLeft(Label9->Left() + 20);
  pfl->SetTop(Label9->Top() + Label9->Height() + 4);
}

void TFormQuorl::PlaceMessages() {
  const int W = Width();
  Label13->SetTop(Label2->Top() + 3);
  Label14->SetTop(Label13->Top() - 2);
  Label13->SetLeft(W - Label13->Width() - Label2->Left());
  Label14->SetLeft(Label13->Left() - 2);

  leider->SetLeft(brettx + 65);
  leider->SetTop(bretty + 48);
  falsch->SetLeft(leider->Left() - 8);
  falsch->SetTop(bretty + 175);
  achtung->SetLeft(brettx + 37);
  achtung->SetTop(bretty + 107);
  acht2->SetLeft(achtung->Left() + 2);
  acht2->SetTop(achtung->Top() + 2);
  gew->SetTop(bretty + 100);
  gew->SetLeft(brettx + 17);
  gew2->SetLeft(gew->Left() + 28);
  gew2->SetTop(gew->Top() + gew->Height() + 3);

  // Lies exactly over the close button, so whichever of the two is visible occupies the same spot;
  // it must follow PlaceCloseButtons.
  no->SetBounds(aus->Left(), aus->Top(), aus->Width(), aus->Height());

  // In the order of the field numbers: green, red, yellow, blue, brown. These are finished window
  // coordinates that do not include brettx and bretty, so moving the board means changing them by
  // hand.
  const TPoint marks[5] = {{107, 125}, {224, 128}, {107, 241}, {223, 239}, {165, 182}};
  for (int i = 0; i < 5; ++i) schildpunkte[i] = marks[i];
}

void TFormQuorl::PlaceQuestion() {
  Label12->SetLeft((Panel3->Width() - Label12->Width()) / 2);
  ja->SetTop(200);
  nein->SetTop(ja->Top());
  // Centres the pair together with its gap of 20, half of which is taken off here. In a panel 350
  // wide with two buttons of 60, ja starts at 230 / 2 - 10 = 105 and nein at 185, ending at 245,
  // which leaves 105 on both sides.
  ja->SetLeft((Panel3->Width() - ja->Width() - nein->Width()) / 2 - 10);
  nein->SetLeft(ja->Left() + ja->Width() + 20);
}

void TFormQuorl::PaintRails() {
  // Each rail its line, then its dots.
  scratch->LoadFromResourceName("punkt");
  scratch->SetTransparent(true);
  TCanvas* rails = Image1->Canvas();
  rails->Pen.Color = kDarkRed;
  struct Rail {
    int y1, y2;
    std::vector<int> dots;
  };
  const Rail railList[] = {{98, 124, {93, 123}},
                           {139, 167, {136, 151, 166}},
                           {182, 210, {179, 209}},
                           {225, 253, {222, 237, 252}},
                           {268, 296, {265, 295}}};
  for (const Rail& r : railList) {
    rails->MoveTo(163, r.y1);
    rails->LineTo(163, r.y2);
    for (int y : r.dots) rails->Draw(160, y, scratch);
  }
}

void TFormQuorl::PlaceLevel() {
  level->SetLeft(Label2->Left());
  level->SetTop(Label1->Top() + Label1->Height() + 3);
}

void TFormQuorl::border(TCanvas* cnv, TColor light, TColor shadow, bool inner, std::uint8_t bevelWidth) {
  // Sizes come from the window, whatever the canvas.
  const int w = ClientWidth() - 1, h = ClientHeight() - 1;
  // Draws one ring of bevelWidth nested lines, starting a pixels in from the edge. The top and
  // left sides take the first colour and the right and bottom sides the second. The second pass
  // starts on the same top right pixels as the first and gives them its own colour.
  auto linien = [&](bool lightFirst, int a) {
    cnv->Pen.Color = lightFirst ? light : shadow;
    for (int k = a; k <= a + bevelWidth - 1; ++k) {
      cnv->MoveTo(w - k, k);
      cnv->LineTo(k, k);
      cnv->LineTo(k, h - k);
    }
    cnv->Pen.Color = lightFirst ? shadow : light;
    for (int k = a; k <= a + bevelWidth - 1; ++k) {
      cnv->MoveTo(w - k, k);
      cnv->LineTo(w - k, h - k);
      cnv->LineTo(k - 1, h - k);
    }
  };
  linien(true, 0);
  // The inner ring begins where the outer one ends and swaps the colours, which makes a raised
  // ridge. With a width of 5 the rings cover insets 0 to 4 and 5 to 9.
  if (inner) linien(false, bevelWidth);
}

bool TFormQuorl::schiebbar(int X, int Y) { return !PtInRect(werk->BoundsRect(), {X, Y}); }

void TFormQuorl::schieben(int X, int Y, TMouseButton Button) {
  if (!schiebbar(X, Y)) return;
  if (Button != mbLeft) return;
  ReleaseCapture();
  SystemMove();
}

bool TFormQuorl::dunkelSchiebt() { return !laeuft; }
bool TFormQuorl::Image2Schiebt(int X, int Y) { return Image2->Canvas()->Pixel(X, Y) != 0; }

void TFormQuorl::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) { schieben(X, Y, Button); }

void TFormQuorl::dunkelMouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (dunkelSchiebt()) schieben(X, Y, Button);
}

void TFormQuorl::Image2MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Image2Schiebt(X, Y)) schieben(X, Y, Button);
}

void TFormQuorl::miniClick(TObject*) {
  // Flags of 0 make the sound play to its end before the window disappears; AppRestore plays it
  // with SND_ASYNC so that the window's return is not held up.
  karte(0);
  Application->Minimize();
}

void TFormQuorl::AppRestore(TObject*) { karte(SND_ASYNC); }

void TFormQuorl::ausClick(TObject*) {
  // The stop request is raised before closing so that a running game can see it. No sound is
  // played here, because Close leads to FormClose, which plays it.
  abbruch = true;
  Close();
}

void TFormQuorl::FormClose(TObject*, TCloseAction&) {
  // Set again because the window can also be closed without ausClick. The sound is waited for, so
  // that it is not cut off when the program ends.
  abbruch = true;
  karte(0);
}

void TFormQuorl::FormDestroy(TObject*) {
  folge.clear();
  // clear alone keeps the memory reserved, and folge belongs to the unit and outlives the form, so
  // this asks for the memory to be released now.
  folge.shrink_to_fit();
}

void TFormQuorl::karte(std::uint32_t flags) {
  // The test for laut sits here, so callers need not ask whether sounds are on. SND_RESOURCE makes
  // the name a resource rather than a file, and the caller's flags only decide about waiting.
  if (laut) PlaySound("karte", SND_RESOURCE | flags);
}

void TFormQuorl::klick(std::uint32_t flags) {
  if (laut) PlaySound("klick", SND_RESOURCE | flags);
}

}  // namespace Unit1
