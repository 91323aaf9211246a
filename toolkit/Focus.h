// The window's one focus order: the controls a player can press now, as
// the eye reads them. A controller's d-pad walks it (and whatever else
// moves a focus among the window's controls uses the same order).
#pragma once

#include <vector>

#include "toolkit/Controls.h"

class TCustomForm;

// Whether the control can be pressed now as a click would press it: it has
// a click handler, it and its parents are shown and enabled, and nothing
// covers its centre.
bool Pressable(TCustomForm& form, TControl* c);

// The pressable controls of the form, top to bottom, and left to right
// within a row (the same top).
std::vector<TControl*> FocusOrder(TCustomForm& form);

// The control `step` places after `from` in the focus order (before it
// when step is negative), going round at the ends; the first control when
// `from` is not in the order; nullptr when nothing can be pressed.
TControl* NextInFocusOrder(TCustomForm& form, TControl* from, int step);
