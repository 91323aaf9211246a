// The window for players who do not see it: short phrases of what changes,
// said at the moment the window shows it, and the window's controls with
// their names and states in the order the eye reads them. The game says
// what and when; a backend only passes it on (the page to the browser's
// screen reader, the desktop to its speech server). Nobody listening costs
// nothing: the desktop then drops the phrases, no frame is ever composed
// for them, and the controls are looked at only by a backend that shows
// them, and only when the window changes anyway.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Types.h"

class TControl;

struct AccessControl {
  enum Role : std::uint8_t {
    Button,    // acts when activated
    Field,     // a field of the board: a button, `checked` while it is lit
    CheckBox,  // an option that is on or off
    Radio,     // one value of the option named `group`
    Text,      // what the window says there
    Entry,     // the text field that takes typed text now
    Row,       // a row of the table named `group`: its `cells`
  };
  Role role = Button;
  std::string id;  // which control, the same from one change to the next
  // The control it shows (the window's own order of its controls, which
  // the d-pad walks too: toolkit/Focus.h); nullptr for none.
  TControl* control = nullptr;
  std::string name;
  std::string group;         // Radio: its option; Row: its table
  TRect bounds{0, 0, 0, 0};  // window coordinates
  bool enabled = true;
  bool checked = false;
  std::vector<std::string> cells;
  // What activating it does (Enter, Space or a click on the page's element).
  std::function<void()> act;

  // Equal in all that is shown (not in what it does).
  bool Shows(const AccessControl& o) const {
    return role == o.role && id == o.id && name == o.name && group == o.group && bounds == o.bounds &&
           enabled == o.enabled && checked == o.checked && cells == o.cells;
  }
};

// Says a short phrase of what the window shows now ("Stufe 3").
void Announce(const std::string& text);
// The computer's playback begins: what is still being said is cut off,
// so that no phrase covers its tones.
void HushAnnouncements();
// The player asked for less motion: what would flash stands still.
bool ReducedMotion();
