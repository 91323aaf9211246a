// The focus order: the controls a player can press now, in the order the
// window lists its controls. A controller's d-pad walks it. The order
// itself is written down once, in the window's list of its controls as the
// eye reads them (TApplication::SetAccessList, toolkit/Access.h; for the
// game's window app/ControlOrder.cpp), which the page's screen reader and
// its Tab order follow too. Only a form that lists none, as in the
// toolkit's own tests, is walked in the order its controls lie on it.
#pragma once

#include <vector>

#include "toolkit/Access.h"
#include "toolkit/Controls.h"

class TCustomForm;

// Whether the control can be pressed now as a click would press it: it has
// a click handler, it and its parents are shown and enabled, and nothing
// covers its centre.
bool Pressable(TCustomForm& form, TControl* c);

// The pressable controls the entries of the list show, in its order, each
// once (the values of one option are entries of the same control).
std::vector<TControl*> FocusOrder(TCustomForm& form, const std::vector<AccessControl>& listed);

// The pressable controls of a form that lists none: top to bottom, and
// left to right within a row (the same top).
std::vector<TControl*> FocusOrder(TCustomForm& form);

// The control `step` places after `from` in the order (before it when step
// is negative), going round at the ends; the first control when `from` is
// not in the order; nullptr when the order is empty.
TControl* NextInFocusOrder(const std::vector<TControl*>& order, TControl* from, int step);
