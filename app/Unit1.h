// The main window of QuorlX and the unit-level state of the game.
//
// TFormQuorl is the one window of the program. Its components are created
// from the layout resource TFORMQUORL; its methods live with their
// subsystem: app/ (start, window, dragging, sounds), game/ (playback and
// judging), settings/ (the settings file and the options panel), bestlist/
// (the best-list screen).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Components.h"
#include "controls/PictBtn.h"
#include "toolkit/Access.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"

// Everything of the unit lives in its namespace, which also keeps names
// such as `pause` apart from the C library's.
namespace Unit1 {

// ------------------------------------------------------------ game state

extern std::vector<int> folge;  // the sequence: field numbers, oldest first
extern int stufe;               // items the player repeats; the level
extern int zug;                 // index of the item the player presses next
extern int punkte;              // score: correct presses
extern int ziel;                // target score, 91
extern std::string zieltext;    // ziel as "%.3d"
extern std::uint32_t tempo;     // how much shorter the gaps are in "Dynamik"
extern int pause;               // gap after a computer tone
extern bool laeuft;             // a game is running
extern bool computer;           // the computer is on turn
extern bool abbruch;            // stop request
extern bool klingt;             // a field is lit
extern bool letzter;            // the tone played is the newest item
extern bool gross;              // the name's first letter was upper-cased
// An end display runs, until right before its list opens: no button opens
// a panel over it, and Start, the options and the list stay disabled after
// a stop during it until its end.
extern bool anzeige;

// --------------------------------------------------------------- options

extern bool laut;             // sounds on
extern std::uint8_t hund;     // tone set: 0 tones, 1 bark, 2 bell
extern bool viel;             // five fields
extern bool ohne;             // the numbers-and-symbols skin
extern std::uint8_t schnell;  // speed: 0 "Langsam", 1 "Dynamik", 2 "Schnell"

// --------------------------------------------------------- layout values

extern int brettx, bretty;      // the board's origin
extern TColor randfarbe;        // the colour around each field in its picture
extern int listtop;             // y of the first best-list row
extern TPoint schildpunkte[5];  // where the marker goes on each field
extern int versatzx, versatzy;  // offset of the option column on the panel

// --------------------------------------------------------- settings file

extern std::string inidatei;  // full path of the settings file
extern std::string benutzer;  // login name of the user
extern std::string listuser;  // "User" of the best list as last read

// ------------------------------------------------------------ best list

extern bool bester;    // the new entry lies on rank 1 (as placed at the opening or at the save)
extern TLabel* zeile;  // the row that receives the new entry

// ------------------------------------------------------------ playback

extern TImage* bild;  // the field image finden chose last

class TFormQuorl : public TForm {
 public:
  explicit TFormQuorl(TComponent* owner);
  ~TFormQuorl() override;

  // Components, in the layout's order (app/Components.h).
#define QUORL_COMPONENT_FIELD(Class, name) Class* name = nullptr;
  QUORL_COMPONENTS(QUORL_COMPONENT_FIELD)
#undef QUORL_COMPONENT_FIELD

  // --- Program start and main window (app/).
  void FormCreate(TObject* Sender);
  // The steps of FormCreate, in their order.
  void SetUpWindow();
  void PlaceCloseButtons();
  void PlaceBoard();
  void ReadOptionsAndSkin();
  void PlacePanels();
  void PaintBackgrounds();
  void PlaceTitleAndButtons();
  void PlaceListRows();
  void PlaceOptionColumn();
  void PlaceOptionsPanel();
  void PlaceMessages();
  void PlaceQuestion();
  void PaintRails();
  void PlaceLevel();
  void border(TCanvas* cnv, TColor light, TColor shadow, bool inner, std::uint8_t bevelWidth);
  void schieben(int X, int Y, TMouseButton Button);
  // Whether a left press at X, Y lets schieben move the window, and, for
  // the handlers that pass a press on to it only at times, whether they do.
  bool schiebbar(int X, int Y);
  bool dunkelSchiebt();
  bool Image2Schiebt(int X, int Y);
  bool kreisSchiebt();
  void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void dunkelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Image2MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void miniClick(TObject* Sender);
  void ausClick(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDestroy(TObject* Sender);
  void AppRestore(TObject* Sender);
  // The button sound and the click sound; flags 0 waits, SND_ASYNC not.
  void karte(std::uint32_t flags);
  void klick(std::uint32_t flags);
  // The window's controls in the order the eye reads them, with their
  // names and states (app/ControlOrder.cpp).
  std::vector<AccessControl> bedienung();

  // --- Playback and judging (game/).
  void strtClick(TObject* Sender);
  void ablauf();
  void ton(int img);
  void finden(int img);
  void makelc();
  void kursor();
  void quorlMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void quorlMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void kreisMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // One press of field f (0..4), from the mouse or the keyboard.
  void druecken(int f);
  // The keyboard layer: digits press the fields, Enter or space start,
  // Escape stops (game/Keys.cpp).
  void FormKeyDown(TObject* Sender, int& Key, TShiftState Shift, bool Repeat);
  // The ways in of the keys, which the controller shares: a press of
  // field f in a running game, the start button, the stop button. Each
  // acts only where its mouse press would.
  void PressFieldByKey(int f);
  bool StartByKey();
  bool StopByKey();
  // A game controller's buttons: the face buttons and the shoulders press
  // the fields by their colours, Start and Back act as Enter and Escape;
  // false leaves the press to the window's focus mark (game/Pad.cpp).
  bool FormPadDown(TObject* Sender, int Button);
  void fehler();
  void blinken(int wm);
  // The win display's board for a player who asked for less motion.
  void leuchten(int wm);
  void ende();
  void noClick(TObject* Sender);

  // --- Settings file and options panel (settings/).
  void lesen();
  void schreiben();
  void bestlesen();
  // erster: the entry this opening placed on rank 1, which the clear `b`
  // drops; the clear carries it, so the keeper sees who may clear.
  void bestschreiben(bool b, const std::string& erster = "");
  void werkClick(TObject* Sender);
  void okClick(TObject* Sender);
  void eltern(TWinControl* wc);
  void stelle();
  void opt();
  // The steps of opt, one for each option.
  void ShowSkin();
  void ShowSpeed();
  void ShowFields();
  void ShowSound();
  void ShowToneSet();
  void einsetzen();
  void schlautClick(TObject* Sender);
  void schhundClick(TObject* Sender);
  void schfarbClick(TObject* Sender);
  void schschnClick(TObject* Sender);
  void schneuClick(TObject* Sender);

  // --- Best-list screen (bestlist/).
  void showliste(bool b);
  // The steps of showliste after the first colouring.
  int PlaceScore(TLabel* const (&rows)[10]);
  void ColourFullList(TLabel* const (&rows)[10], int newRank);
  void ShowPrompt(bool b);
  void PlaceListButtons(bool full);
  void listeClick(TObject* Sender);
  void Edit1Change(TObject* Sender);
  void Edit1KeyPress(TObject* Sender, char32_t& Key);
  void ok2Click(TObject* Sender);
  void loeschClick(TObject* Sender);
  void jaClick(TObject* Sender);
  void neinClick(TObject* Sender);
};

extern TFormQuorl* FormQuorl;

// The folder of a shell special folder, ending in "/", or "" when there is
// none (settings/).
std::string ordner(int csidl);
constexpr int CSIDL_COMMON_DOCUMENTS = 46;
// The login name of the user running the program (settings/).
std::string benutzername();

}  // namespace Unit1

// Lets the window's layout create picture buttons (app/).
void RegisterPictBtnLayout();
