// Playing with a game controller: the four face buttons are the four
// coloured fields, green A at the bottom, red B at the right, yellow Y at
// the top, blue X at the left (by their place, whatever a controller
// prints on them); either shoulder button is the brown centre; Start acts
// as Enter, Back as Escape. Every press goes the keys' way, with their
// guards. When no game runs, the d-pad or the stick and A go to the
// window: they move the focus mark among its buttons and press them, on
// the options panel, the best list and the question too.
#include "app/Unit1.h"

namespace Unit1 {

namespace {

// What each button does in the game: the field it presses, or the key
// it stands for (-1: none).
struct PadRule {
  int button;
  int field;
  int key;
};
constexpr PadRule kPadRules[] = {
    {PAD_A, 0, -1},
    {PAD_B, 1, -1},
    {PAD_Y, 2, -1},
    {PAD_X, 3, -1},
    {PAD_LEFT_SHOULDER, 4, -1},
    {PAD_RIGHT_SHOULDER, 4, -1},
    {PAD_START, -1, VK_RETURN},
    {PAD_BACK, -1, VK_ESCAPE},
};

const PadRule* RuleOf(int button) {
  for (const PadRule& r : kPadRules)
    if (r.button == button) return &r;
  return nullptr;
}

}  // namespace

bool TFormQuorl::FormPadDown(TObject*, int Button) {
  // The panels are the window's: the mark walks their buttons and A
  // presses them; the name is typed on the keyboard or a touch screen.
  if (Panel1->Visible() || Panel2->Visible() || Panel3->Visible()) return false;
  const PadRule* rule = RuleOf(Button);
  if (rule && rule->key == VK_RETURN) {
    StartByKey();
    return true;
  }
  if (rule && rule->key == VK_ESCAPE) {
    StopByKey();
    return true;
  }
  // While a game runs the buttons are the board's, and the d-pad rests.
  if (laeuft) {
    if (rule && rule->field >= 0) PressFieldByKey(rule->field);
    return true;
  }
  // No game: A and the d-pad go to the window's buttons, the other
  // buttons do nothing.
  return !(Button == kPadPress || Button == PAD_UP || Button == PAD_DOWN || Button == PAD_LEFT || Button == PAD_RIGHT);
}

}  // namespace Unit1
