// The window for a player who does not see it, on the virtual clock: the
// phrases the game says and when, the controls a reader is shown in each
// phase with their names and states, and a whole game played through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Unit1.h"
#include "tests/support/QuorlFixture.h"

using namespace Unit1;

namespace {

class AccessTest : public quorlx_test::QuorlTest {
 protected:
  void SetUp() override {
    QuorlTest::SetUp();
    Start();
    Application->ProcessMessages();
  }

  void Activate(const std::string& id) {
    backend_->Wait(10).Activate(id);
    backend_->RunScript();
  }

  // The names of the controls shown now, in their order.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const AccessControl& c : backend_->Controls()) out.push_back(c.name);
    return out;
  }

  const AccessControl* Named(const std::string& name) const {
    for (const AccessControl& c : backend_->Controls())
      if (c.name == name) return &c;
    return nullptr;
  }

  bool Shown(const std::string& name) const { return Named(name) != nullptr; }

  // The phrases said since they were last cleared; a hush is "-".
  std::vector<std::string> Said() const {
    std::vector<std::string> out;
    for (const auto& p : backend_->Phrases()) out.push_back(p.text.empty() ? "-" : p.text);
    return out;
  }
};

const char* const kFieldNames[5] = {"Grün 1", "Rot 2", "Gelb 3", "Blau 4", "Braun 5"};
const char* const kFieldIds[5] = {"gruen", "rot", "gelb", "blau", "braun"};

// Every phrase of a game of two levels and a wrong press, at the moment
// the window shows what it says; none while the computer plays.
TEST_F(AccessTest, TheGameSaysEachChangeAtItsMomentAndNothingDuringThePlayback) {
  backend_->AdvanceClock(1000);
  backend_->ClearPhrases();
  const std::uint32_t t0 = backend_->Ticks() + 10;
  Activate("strt");
  ASSERT_TRUE(laeuft);
  // "Langsam": 333 ms rest, 1000 ms "ACHTUNG", 620 ms rest, one field lit 325 ms.
  struct When {
    std::string text;
    std::uint32_t at;
  };
  const std::vector<When> start = {
      {"Computer", 0}, {"Achtung", 333}, {"", 1953}, {"Stufe 1", 2278}, {"Du bist dran", 2278}};
  ASSERT_EQ(backend_->Phrases().size(), start.size()) << ::testing::PrintToString(Said());
  for (std::size_t i = 0; i < start.size(); ++i) {
    EXPECT_EQ(backend_->Phrases()[i].text, start[i].text);
    EXPECT_EQ(backend_->Phrases()[i].time - t0, start[i].at) << start[i].text;
  }
  backend_->ClearPhrases();
  const int first = folge[0];
  Activate(kFieldIds[first]);
  // The score, the computer's turn, then after 1000 ms two fields of
  // 325 + 466 and 325 ms in silence, then the player's turn.
  EXPECT_EQ(Said(), (std::vector<std::string>{"1", "Computer", "-", "Stufe 2", "Du bist dran"}));
  const auto& p = backend_->Phrases();
  EXPECT_EQ(p[2].time - p[1].time, 1000u);
  EXPECT_EQ(p[3].time - p[2].time, 325u + 466 + 325);
  backend_->ClearPhrases();
  Activate(kFieldIds[(folge[0] + 1) % 4]);  // wrong
  EXPECT_EQ(Said(), (std::vector<std::string>{"Leider falsch", "Platz 1 mit 1 Punkt: gib deinen Namen ein"}));
  EXPECT_EQ(backend_->Phrases()[1].time - backend_->Phrases()[0].time, 2400u);
  (void)first;
}

// A score that earns no rank says so as the prompt line does; a viewed
// list says "Übersicht"; a score of more than one point counts "Punkten".
TEST_F(AccessTest, TheListSaysWhatItsPromptLineSays) {
  struct Case {
    std::vector<std::string> rows;
    int score;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{}, 7, "Platz 1 mit 7 Punkten: gib deinen Namen ein"},
      {{"050 A", "040 B", "030 C", "020 D", "010 E", "009 F", "008 G", "007 H", "006 I", "005 J"},
       3,
       "3 Punkte reichen nicht"},
      {{"050 A", "040 B", "004 C"}, 5, "Platz 3 mit 5 Punkten: gib deinen Namen ein"},
  };
  for (const Case& c : cases) {
    std::string file = "[Beste]\n";
    for (std::size_t i = 0; i < c.rows.size(); ++i) file += "b" + std::to_string(i + 1) + "=" + c.rows[i] + "\n";
    quorlx_test::WriteText(File(), file);
    punkte = c.score;
    backend_->ClearPhrases();
    form_->showliste(true);
    Application->ProcessMessages();
    EXPECT_EQ(Said(), std::vector<std::string>{c.said});
    form_->ok2Click(form_->ok2);
  }
  backend_->ClearPhrases();
  Activate("liste");
  EXPECT_EQ(Said(), std::vector<std::string>{"Übersicht"});
}

// The controls of each phase, with their names and states.
TEST_F(AccessTest, EachPhaseShowsItsControlsWithNamesAndStates) {
  using List = std::vector<AccessControl>;
  auto has = [](const List& l, const std::string& name) {
    for (const AccessControl& c : l)
      if (c.name == name) return &c;
    return static_cast<const AccessControl*>(nullptr);
  };
  // The first list handed over since `from` that shows `name`.
  auto first = [&](std::size_t from, const std::string& name) -> const List& {
    static const List none;
    for (std::size_t i = from; i < backend_->ControlLists().size(); ++i)
      if (has(backend_->ControlLists()[i], name)) return backend_->ControlLists()[i];
    ADD_FAILURE() << "no list shows " << name;
    return none;
  };

  const std::vector<std::string> buttons = {"Start", "Optionen", "Bestenliste", "Minimieren", "Schließen"};
  std::vector<std::string> names = Names();
  ASSERT_GE(names.size(), buttons.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), buttons);
  for (int f = 0; f < 4; ++f) {
    ASSERT_TRUE(Shown(kFieldNames[f]));
    EXPECT_FALSE(Named(kFieldNames[f])->enabled);
  }
  EXPECT_FALSE(Shown("Braun 5"));  // four fields play
  EXPECT_TRUE(Shown("Punkte: 0"));
  EXPECT_TRUE(Shown("Am Zug?"));

  // The countdown, the playback and the player's turn.
  backend_->ClearControlLists();
  backend_->AdvanceClock(1000);
  Activate("strt");
  const List& countdown = first(0, "ACHTUNG");
  EXPECT_TRUE(has(countdown, "Stopp"));
  EXPECT_FALSE(has(countdown, "Schließen"));
  EXPECT_TRUE(has(countdown, "Computer"));
  ASSERT_TRUE(has(countdown, "Start"));
  EXPECT_FALSE(has(countdown, "Start")->enabled);
  // The playback: the lit field is checked, the board takes no press.
  const std::string due = kFieldNames[folge[0]];
  bool lit = false;
  for (const List& l : backend_->ControlLists()) {
    const AccessControl* c = has(l, due);
    if (c && c->checked) {
      lit = true;
      EXPECT_FALSE(c->enabled);
    }
  }
  EXPECT_TRUE(lit);
  EXPECT_TRUE(Shown("Stufe 1"));
  EXPECT_TRUE(Shown("Spieler"));
  for (int f = 0; f < 4; ++f) EXPECT_TRUE(Named(kFieldNames[f])->enabled);

  // A point, LEIDER, then the name entry: the list as a table, the name
  // field, ok.
  Activate(kFieldIds[folge[0]]);
  backend_->ClearControlLists();
  Activate(kFieldIds[(folge[0] + 1) % 4]);
  EXPECT_TRUE(has(first(0, "LEIDER FALSCH"), "Punkte: 1"));
  ASSERT_TRUE(form_->Edit1->Visible());
  EXPECT_TRUE(Shown("Bestenliste"));
  EXPECT_TRUE(Shown("Gib deinen Namen ein"));
  ASSERT_TRUE(Shown("Name für Platz 1"));
  EXPECT_EQ(Named("Name für Platz 1")->role, AccessControl::Entry);
  ASSERT_TRUE(Shown("ok"));
  EXPECT_FALSE(Named("ok")->enabled);
  int rows = 0;
  for (const AccessControl& c : backend_->Controls()) {
    if (c.role != AccessControl::Row) continue;
    ++rows;
    EXPECT_EQ(c.cells.size(), 3u);
    EXPECT_EQ(c.cells[0], std::to_string(rows));
    EXPECT_EQ(c.group, "Bestenliste");
  }
  EXPECT_EQ(rows, 10);
  backend_->Type("Ida");
  backend_->RunScript();
  EXPECT_EQ(backend_->Controls()[2].cells, (std::vector<std::string>{"1", "1", "Ida"}));
  EXPECT_TRUE(Named("ok")->enabled);
  Activate("ok2");
  EXPECT_FALSE(form_->Panel2->Visible());
  EXPECT_TRUE(Shown("Start"));
}

// The options panel's switches as check boxes and groups of values; a
// value activated is the option's value, and five fields show the fifth.
TEST_F(AccessTest, TheOptionsAreCheckBoxesAndGroupsOfValues) {
  Activate("werk");
  ASSERT_TRUE(form_->Panel1->Visible());
  const std::vector<std::string> want = {
      "Ton", "Töne", "Klingel", "Bellen", "Fünf Felder", "Langsam", "Dynamik", "Schnell", "Zahlen und Symbole", "ok"};
  EXPECT_EQ(Names(), want);
  EXPECT_TRUE(Named("Ton")->checked);
  EXPECT_TRUE(Named("Langsam")->checked);
  EXPECT_EQ(Named("Langsam")->group, "Tempo");
  EXPECT_EQ(Named("Bellen")->group, "Klang");
  backend_->ClearPhrases();
  Activate("schschn:2");
  EXPECT_EQ(schnell, 2);
  // The switch steps on through "Dynamik", and each step says its value.
  EXPECT_EQ(Said(), (std::vector<std::string>{"Dynamik", "Schnell"}));
  EXPECT_TRUE(Named("Schnell")->checked);
  EXPECT_FALSE(Named("Langsam")->checked);
  Activate("schhund:1");
  EXPECT_EQ(hund, 1);
  backend_->ClearPhrases();
  Activate("schfarb");
  EXPECT_TRUE(viel);
  EXPECT_EQ(Said(), std::vector<std::string>{"5 Felder"});
  EXPECT_TRUE(Named("Fünf Felder")->checked);
  Activate("ok");
  EXPECT_FALSE(form_->Panel1->Visible());
  EXPECT_TRUE(Shown("Braun 5"));
  EXPECT_TRUE(Shown("Schnell"));
}

// A backend that shows no controls is never handed a list, and the list
// is not even made: a desktop without a reader pays nothing for it.
TEST_F(AccessTest, ABackendThatShowsNoControlsIsToldNothing) {
  Stop();
  Start();
  backend_->SetShowsControls(false);
  backend_->ClearControlLists();
  Application->InvalidateWindow();
  Application->ProcessMessages();
  backend_->AdvanceClock(1000);
  backend_->Click(306, 36);
  backend_->RunScript();
  EXPECT_TRUE(backend_->ControlLists().empty());
}

}  // namespace
