// The window's controls as the eye reads them, with their German names and
// states: the one order of the window's controls, and the only place it is
// written down. The page's screen reader reads them so and Tab on the page
// follows them (toolkit/Access.h); a game controller's d-pad walks the
// entries of this list that can be pressed now, each entry naming its
// control (TApplication::PadEvent, toolkit/Focus.h). Only what is on top is
// listed: the question over the best list, the best list or the options
// panel over the window, else the window itself.
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "base/SysUtils.h"
#include "bestlist/Placing.h"
#include "toolkit/Access.h"

namespace Unit1 {

namespace {

TRect OnWindow(const TControl* c) {
  const TPoint o = c->WindowOrigin();
  return Rect(o.X, o.Y, o.X + c->Width(), o.Y + c->Height());
}

// The score of a row: its three digits, 0 when they are no number.
std::string Score(const std::string& entry) {
  const std::string d = First3(entry);
  if (d.size() != 3) return "0";
  for (char c : d)
    if (c < '0' || c > '9') return "0";
  return IntToStr(StrToInt(d));
}

// The caption without the blanks that place it ("  Spieler").
std::string Trimmed(const std::string& s) {
  const auto a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

AccessControl Item(AccessControl::Role role, const std::string& id, const std::string& name, TControl* c) {
  AccessControl a;
  a.role = role;
  a.id = id;
  a.control = c;
  a.name = name;
  a.bounds = OnWindow(c);
  a.enabled = c->Enabled();
  return a;
}

AccessControl Button(const std::string& name, TPictBtn* b) {
  AccessControl a = Item(AccessControl::Button, b->Name(), name, b);
  a.act = [b] { b->KeyClick(); };
  return a;
}

AccessControl Said(const std::string& id, const std::string& text, TControl* c) {
  return Item(AccessControl::Text, id, text, c);
}

}  // namespace

std::vector<AccessControl> TFormQuorl::bedienung() {
  std::vector<AccessControl> out;
  auto add = [&out](AccessControl a) { out.push_back(std::move(a)); };

  if (Panel3->Showing()) {
    add(Said("Label12", Label12->Caption(), Label12));
    add(Button("Ja", ja));
    add(Button("Nein", nein));
    return out;
  }

  if (Panel2->Showing()) {
    add(Said("Label13", Label13->Caption(), Label13));
    add(Said("nam", nam->Caption(), nam));
    TLabel* const rows[10] = {b1, b2, b3, b4, b5, b6, b7, b8, b9, b10};
    for (int i = 0; i < 10; ++i) {
      AccessControl r = Item(AccessControl::Row, rows[i]->Name(), "", rows[i]);
      r.group = Label13->Caption();
      const std::string& entry = rows[i]->Caption();
      const bool typing = Edit1->Showing() && rows[i] == zeile;
      // A free rank has no name (its stars are no name to read out).
      const std::string name = typing ? Edit1->Text() : entry == kFreeRank || entry.size() <= 4 ? "" : entry.substr(4);
      r.cells = {IntToStr(i + 1), Score(entry), name};
      add(std::move(r));
    }
    if (Edit1->Showing()) {
      const int rank = (Edit1->Top() - listtop) / 20 + 1;
      AccessControl e = Item(AccessControl::Entry, "Edit1", "Name für Platz " + IntToStr(rank), Edit1);
      add(std::move(e));
    }
    add(Button("ok", ok2));
    if (loesch->Showing()) add(Button("Liste löschen", loesch));
    if (Label15->Showing()) add(Said("Label15", Label15->Caption(), Label15));
    return out;
  }

  if (Panel1->Showing()) {
    auto check = [&](const std::string& name, TImage* sw, bool on) {
      AccessControl a = Item(AccessControl::CheckBox, sw->Name(), name, sw);
      a.checked = on;
      a.act = [sw] { sw->KeyClick(); };
      add(std::move(a));
    };
    // A switch that steps through three values: each value a radio of the
    // option's group; activating one steps on until the option holds it.
    auto radios = [&](const std::string& group, TImage* sw, std::function<int()> read,
                      std::initializer_list<std::pair<const char*, int>> values) {
      for (const auto& v : values) {
        const int value = v.second;
        AccessControl a = Item(AccessControl::Radio, sw->Name() + ":" + IntToStr(value), v.first, sw);
        a.group = group;
        a.checked = value == read();
        a.act = [sw, value, read] {
          for (int i = 0; i < 3 && read() != value; ++i) sw->KeyClick();
        };
        add(std::move(a));
      }
    };
    // A stored value outside the switch's three counts as the one it shows.
    check("Ton", schlaut, laut);
    radios("Klang", schhund, [] { return hund == 1 || hund == 2 ? static_cast<int>(hund) : 0; },
           {{"Töne", 0}, {"Klingel", 2}, {"Bellen", 1}});
    check("Fünf Felder", schfarb, viel);
    radios("Tempo", schschn, [] { return schnell == 0 || schnell == 2 ? static_cast<int>(schnell) : 1; },
           {{"Langsam", 0}, {"Dynamik", 1}, {"Schnell", 2}});
    check("Zahlen und Symbole", schneu, ohne);
    add(Button("ok", ok));
    return out;
  }

  // The window: its buttons along the top, left to right; the stop button
  // lies over the close button during a game.
  add(Button("Start", strt));
  add(Button("Optionen", werk));
  add(Button("Bestenliste", liste));
  add(Button("Minimieren", mini));
  add(no->Showing() ? Button("Stopp", no) : Button("Schließen", aus));
  // What the window says about the game.
  add(Said("pu", Label11->Caption() + " " + pu->Caption(), pu));
  add(Said("LabelC", Trimmed(LabelC->Caption()), LabelC));
  if (level->Showing()) add(Said("level", level->Caption(), level));
  if (achtung->Showing()) add(Said("achtung", achtung->Caption(), achtung));
  if (leider->Showing()) add(Said("leider", leider->Caption() + " " + falsch->Caption(), leider));
  if (gew->Showing()) add(Said("gew", gew->Caption() + ", " + gew2->Caption(), gew));
  // The board's fields; they take presses only on the player's turn.
  struct Named {
    const char* name;
    TImage* image;
  };
  const Named fields[5] = {{"Grün 1", gruen}, {"Rot 2", rot}, {"Gelb 3", gelb}, {"Blau 4", blau}, {"Braun 5", braun}};
  for (int f = 0; f < (viel ? 5 : 4); ++f) {
    AccessControl a = Item(AccessControl::Field, fields[f].image->Name(), fields[f].name, fields[f].image);
    a.enabled = laeuft && !dunkel->Visible();
    a.checked = fields[f].image->Visible();
    a.act = [this, f] {
      int key = VK_0 + f + 1;
      FormKeyDown(this, key, 0, false);
    };
    add(std::move(a));
  }
  // The options as the column beside the board shows them.
  add(Said("Label3", "Ton " + Label3->Caption(), Label3));
  add(Said("Label4", Label4->Caption(), Label4));
  add(Said("Label5", IntToStr(viel ? 5 : 4) + " " + Label5->Caption(), Label5));
  add(Said("Label6", Label6->Caption(), Label6));
  add(Said("Label16", Label16->Caption(), Label16));
  return out;
}

}  // namespace Unit1
