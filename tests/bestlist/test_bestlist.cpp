// The best-list screen in the headless backend: placing a score, the
// row colours, the name field's key rules, storing an entry, who may clear
// the list and clearing it, driven through real clicks and typed keys.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/SysUtils.h"
#include "keeper/Keeper.h"
#include "settings/FileKeys.h"
#include "tests/support/QuorlFixture.h"

namespace quorlx_test {
namespace {

using namespace Unit1;

const char* const kFree = "000 ***************";
constexpr TColor kOrange = 39423;

// Row colours as letters: Y yellow, O orange (full list), L lime (a
// winner), W white (the new entry), A aqua (a new winner's entry).
std::string ColourLetters(TFormQuorl* f) {
  std::string s;
  for (TLabel* r : {f->b1, f->b2, f->b3, f->b4, f->b5, f->b6, f->b7, f->b8, f->b9, f->b10}) {
    TColor c = r->Font()->Color();
    s += c == clYellow ? 'Y' : c == kOrange ? 'O' : c == clLime ? 'L' : c == clWhite ? 'W' : c == clAqua ? 'A' : '?';
  }
  return s;
}

std::vector<std::string> RowTexts(TFormQuorl* f) {
  std::vector<std::string> v;
  for (TLabel* r : {f->b1, f->b2, f->b3, f->b4, f->b5, f->b6, f->b7, f->b8, f->b9, f->b10}) v.push_back(r->Caption());
  return v;
}

// Ten rows: the given ones, then free ranks.
std::vector<std::string> Ten(std::vector<std::string> rows) {
  rows.resize(10, kFree);
  return rows;
}

// A full list of ten scores from `high` down by `step`.
std::vector<std::string> Full(int high, int step) {
  std::vector<std::string> rows;
  for (int i = 0; i < 10; ++i) rows.push_back(Format("%.3d", high - i * step) + " P" + IntToStr(i + 1));
  return rows;
}

class BestList : public QuorlTest {
 protected:
  void SetUp() override {
    QuorlTest::SetUp();
    Start();
    benutzer = "carla";
    Application->ProcessMessages();
  }

  // Writes section "Beste": the rows (free ranks after them) and "User"
  // unless empty.
  void WriteList(const std::vector<std::string>& rows, const std::string& user = "") {
    std::string s = "[Beste]\n";
    const auto ten = Ten(rows);
    for (int i = 0; i < 10; ++i) s += "b" + IntToStr(i + 1) + "=" + ten[i] + "\n";
    if (!user.empty()) s += "User=" + user + "\n";
    WriteText(File(), s);
  }

  std::vector<std::string> StoredBeste() { return SectionLines(ReadText(File()), "Beste"); }

  // The screen as the end of a game opens it.
  void AfterGame(int score) {
    punkte = score;
    form_->showliste(true);
    Application->ProcessMessages();
  }

  void View() {
    ClickOn(form_->liste);
    ASSERT_TRUE(form_->Panel2->Visible());
  }

  void Run() { backend_->RunScript(); }

  // Closes the screen as its confirm button does, also while that is
  // disabled; a typed name is stored.
  void CloseScreen() { form_->ok2Click(form_->ok2); }
};

// The stored list of ten rows (and "User" when given), as the program
// writes it.
std::vector<std::string> BesteLines(const std::vector<std::string>& rows, const std::string& user = "") {
  std::vector<std::string> v;
  const auto ten = Ten(rows);
  for (int i = 0; i < 10; ++i) v.push_back("b" + IntToStr(i + 1) + "=" + ten[i]);
  if (!user.empty()) v.push_back("User=" + user);
  return v;
}

TEST_F(BestList, PlacesTheScoreAndColoursTheRows) {
  struct Case {
    const char* what;
    bool file;
    std::vector<std::string> rows;
    int score;  // -1: opened from the list button
    std::vector<std::string> shown;
    const char* colours;
    int rank;  // of the name field; 0: none
    const char* nam;
  };
  const auto full = Full(50, 5);  // 050 .. 005
  const Case cases[] = {
      {"no file, viewed", false, {}, -1, Ten({}), "YYYYYYYYYY", 0, "Übersicht"},
      {"no file, 0 points", false, {}, 0, Ten({}), "YYYYYYYYYY", 0, "0 Punkte reichen nicht"},
      {"1 point, a free rank",
       true,
       {"050 Ann", "020 Bo"},
       1,
       Ten({"050 Ann", "020 Bo", "001"}),
       "YYWYYYYYYY",
       3,
       "Gib deinen Namen ein"},
      {"1 point, a full list of better scores", true, full, 1, full, "OOOOOOOOOO", 0, "1 Punkt reicht nicht"},
      {"rank 10's score on a full list", true, full, 5, full, "OOOOOOOOOO", 0, "5 Punkte reichen nicht"},
      {"equal scores stay above",
       true,
       {"030 A", "020 B", "020 C", "010 D"},
       20,
       Ten({"030 A", "020 B", "020 C", "020", "010 D"}),
       "YYYWYYYYYY",
       4,
       "Gib deinen Namen ein"},
      {"rank 10 of a full list replaces it and moves nothing",
       true,
       full,
       7,
       {"050 P1", "045 P2", "040 P3", "035 P4", "030 P5", "025 P6", "020 P7", "015 P8", "010 P9", "007"},
       "OOOOOOOOOW",
       10,
       "Gib deinen Namen ein"},
      {"rank 1 of a full list drops rank 10",
       true,
       full,
       60,
       {"060", "050 P1", "045 P2", "040 P3", "035 P4", "030 P5", "025 P6", "020 P7", "015 P8", "010 P9"},
       "WOOOOOOOOO",
       1,
       "Gib deinen Namen ein"},
      {"91 below an earlier winner",
       true,
       {"091 Win", "040 X"},
       91,
       Ten({"091 Win", "091", "040 X"}),
       "LAYYYYYYYY",
       2,
       "Gib deinen Namen ein"},
      {"a full list with a winner, viewed", true, Full(91, 9), -1, Full(91, 9), "LOOOOOOOOO", 0, "Übersicht"},
      {"a full list with winners, new entry",
       true,
       {"091 A", "091 B", "080 C", "070 D", "060 E", "050 F", "040 G", "030 H", "020 I", "010 J"},
       55,
       {"091 A", "091 B", "080 C", "070 D", "060 E", "055", "050 F", "040 G", "030 H", "020 I"},
       "LLOOOWOOOO",
       6,
       "Gib deinen Namen ein"},
      {"a list that just became full",
       true,
       Ten({"050 A", "040 B", "030 C", "020 D", "010 E", "009 F", "008 G", "007 H", "006 I"}),
       3,
       {"050 A", "040 B", "030 C", "020 D", "010 E", "009 F", "008 G", "007 H", "006 I", "003"},
       "OOOOOOOOOW",
       10,
       "Gib deinen Namen ein"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(File());
    if (c.file) WriteList(c.rows);
    if (c.score < 0) {
      View();
    } else {
      AfterGame(c.score);
    }
    ASSERT_TRUE(form_->Panel2->Visible());
    EXPECT_EQ(RowTexts(form_), c.shown);
    EXPECT_EQ(ColourLetters(form_), c.colours);
    EXPECT_EQ(form_->nam->Caption(), c.nam);
    EXPECT_EQ(form_->nam->Left(), (500 - form_->nam->Width()) / 2);
    EXPECT_EQ(form_->Edit1->Visible(), c.rank > 0);
    EXPECT_EQ(form_->ok2->Enabled(), c.rank == 0);
    EXPECT_EQ(bester, c.rank == 1);
    if (c.rank > 0) {
      EXPECT_EQ(form_->Edit1->Top(), 92 + 20 * (c.rank - 1));
      EXPECT_EQ(form_->Edit1->Left(), 207);
      EXPECT_EQ(form_->Edit1->Font()->Color(), c.score >= 91 ? clAqua : clWhite);
      EXPECT_EQ(form_->Edit1->Text(), "");
      EXPECT_EQ(form_->ActiveControl(), form_->Edit1);
    }
    // The title lies on the screen, its coloured copy above its shadow.
    const auto& on = form_->Panel2->Controls();
    ASSERT_GE(on.size(), 2u);
    EXPECT_EQ(on[on.size() - 2], form_->Label1);
    EXPECT_EQ(on.back(), form_->Label2);
    EXPECT_EQ(Point(form_->Label2->Left(), form_->Label2->Top()), Point(22, 17));
    int titlePixels = 0;
    for (int y = 17; y < 17 + form_->Label2->Height(); ++y)
      for (int x = 22; x < 22 + form_->Label2->Width(); ++x)
        titlePixels += backend_->FramePixel(x, y) == form_->Label2->Font()->Color() ? 1 : 0;
    EXPECT_GT(titlePixels, 0);
    CloseScreen();
  }
}

TEST_F(BestList, TheButtonsOfTheScreenPlayTheirSoundToItsEndAndCloseIt) {
  WriteList(Full(50, 5), "carla");
  backend_->ClearSounds();
  View();
  ClickOn(form_->loesch);
  EXPECT_TRUE(form_->Panel3->Visible());
  ClickOn(form_->nein);
  EXPECT_FALSE(form_->Panel3->Visible());
  ClickOn(form_->ok2);
  EXPECT_FALSE(form_->Panel2->Visible());
  ASSERT_EQ(backend_->Sounds().size(), 4u);
  EXPECT_EQ(SoundsNamed("karte"), 4);
  for (const auto& s : backend_->Sounds()) EXPECT_FALSE(s.async);
  // The title is back on the window, where it was; viewing wrote nothing.
  EXPECT_EQ(form_->Label1->Parent(), form_);
  EXPECT_EQ(form_->Label2->Parent(), form_);
  EXPECT_EQ(Point(form_->Label1->Left(), form_->Label1->Top()), Point(20, 15));
  EXPECT_EQ(BesteLines(Full(50, 5), "carla"), StoredBeste());
}

TEST_F(BestList, WhoMayClearAFullList) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    const char* user;
    int score;  // -1: viewed
    bool shown, enabled, hint;
    int top;
  };
  const auto full = Full(50, 5);
  const Case cases[] = {
      {"a list with free ranks, its rank-1 user", Ten({"050 A"}), "carla", -1, false, false, false, 326},
      {"a full list, its rank-1 user", full, "carla", -1, true, true, false, 326},
      {"a full list, another user", full, "bert", -1, true, false, true, 336},
      {"a full list, nobody stored", full, "", -1, true, false, true, 336},
      {"a full list, another user's game takes rank 1", full, "bert", 77, true, true, false, 326},
      {"a full list, another user's game takes rank 5", full, "bert", 32, true, false, true, 336},
      {"a list with free ranks, a game takes rank 1", Ten({"050 A"}), "bert", 77, false, false, false, 326},
      {"a full list whose rank 1 is free, its user",
       {"000 x", "040 B", "030 C", "020 D", "010 E", "009 F", "008 G", "007 H", "006 I", "005 J"},
       "carla",
       -1,
       true,
       false,
       true,
       336},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteList(c.rows, c.user);
    if (c.score < 0) {
      View();
    } else {
      AfterGame(c.score);
    }
    EXPECT_EQ(form_->loesch->Visible(), c.shown);
    EXPECT_EQ(form_->loesch->Enabled(), c.enabled);
    EXPECT_EQ(form_->Label15->Visible(), c.hint);
    EXPECT_EQ(form_->ok2->Top(), c.top);
    EXPECT_EQ(form_->loesch->Top(), c.top);
    // Side by side in thirds of the free width, or the confirm button alone
    // in the middle.
    EXPECT_EQ(form_->ok2->Left(), c.shown ? 117 : 216);
    if (c.shown) { EXPECT_EQ(form_->loesch->Left(), 282); }
    if (c.shown) {
      ClickOn(form_->loesch);
      EXPECT_EQ(form_->Panel3->Visible(), c.enabled);
      form_->Panel3->Hide();
    }
    CloseScreen();
  }
}

TEST_F(BestList, KeyRulesOfTheNameField) {
  struct Step {
    const char* text;  // typed, or nullptr for the key
    int key;
    TShiftState shift;
  };
  auto T = [](const char* t) { return Step{t, 0, 0}; };
  auto K = [](int vk, TShiftState s = 0) { return Step{nullptr, vk, s}; };
  struct Case {
    const char* what;
    bool grossBefore;
    std::vector<Step> steps;
    const char* text;
    int clicks;
    bool grossAfter = true;
  };
  const Case cases[] = {
      {"the first letter is upper-cased", false, {T("anna")}, "Anna", 4},
      {"a umlaut too", false, {T("ärger")}, "Ärger", 5},
      {"no blank first, one inside", false, {T(" a b")}, "A b", 3},
      {"no blank first after erasing", false, {T("a"), K(VK_BACK), T(" ")}, "", 1},
      {"never a star", false, {T("*a*b*")}, "Ab", 2},
      {"Escape does nothing", false, {T("ab"), K(VK_ESCAPE)}, "Ab", 2},
      {"Backspace makes no click", false, {T("ab"), K(VK_BACK)}, "A", 2},
      {"once per game: later first letters stay", false, {T("a"), K(VK_BACK), T("b")}, "b", 2},
      {"a first Backspace uses it up", false, {K(VK_BACK), T("bo")}, "bo", 2},
      {"a first digit uses it up", false, {T("7zz")}, "7zz", 3},
      {"already used in this game", true, {T("anna")}, "anna", 4},
      {"at most 15 characters", false, {T("abcdefghijklmnopq")}, "Abcdefghijklmno", 17},
      {"a pasted name passes no rule", false, {K(VK_V, ssCtrl)}, " *x", 0, false},
  };
  backend_->SetClipboard(" *x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(File());
    AfterGame(7);
    ASSERT_TRUE(form_->Edit1->Visible());
    gross = c.grossBefore;
    backend_->ClearSounds();
    for (const Step& s : c.steps) {
      if (s.text) backend_->Type(s.text);
      else backend_->Key(s.key, s.shift);
    }
    Run();
    EXPECT_EQ(form_->Edit1->Text(), c.text);
    EXPECT_EQ(SoundsNamed("klick"), c.clicks);
    for (const auto& snd : backend_->Sounds()) EXPECT_TRUE(snd.async);
    EXPECT_EQ(gross, c.grossAfter);
    // The confirm button is there only for a name.
    EXPECT_EQ(form_->ok2->Enabled(), *c.text != '\0');
    EXPECT_TRUE(form_->Panel2->Visible());
    CloseScreen();
  }
}

// C0 and C1 control characters (and DEL) never reach a name, whether
// pasted or typed; a pasted text ends at its first line break.
TEST_F(BestList, ControlCharactersNeverReachTheName) {
  struct Case {
    const char* what;
    bool paste;
    std::string text;
    const char* name;
  };
  const Case cases[] = {
      {"pasted C0 and an escape sequence", true,
       "St\x01"
       "a\tr\x1b[31m",
       "Star[31m"},
      {"pasted DEL and C1 (NEL, CSI)", true,
       "Ab\x7F"
       "c\xC2\x85"
       "d\xC2\x9B"
       "1m",
       "Abcd1m"},
      {"pasted up to the line break", true, "Eva\r\nRest", "Eva"},
      {"pasted letters beyond ASCII stay", true, "J\xC3\xBCrgen \xE2\x82\xAC", "Jürgen €"},
      {"typed DEL and C1", false,
       "Bo\x7F"
       "b\xC2\x9F",
       "Bob"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(File());
    AfterGame(7);
    ASSERT_TRUE(form_->Edit1->Visible());
    if (c.paste) {
      backend_->SetClipboard(c.text);
      backend_->Key(VK_V, ssCtrl);
    } else {
      backend_->Type(c.text);
    }
    Run();
    EXPECT_EQ(form_->Edit1->Text(), c.name);
    CloseScreen();
    EXPECT_EQ(ReadText(File()).find(std::string("b1=007 ") + c.name + "\n") != std::string::npos, true)
        << ReadText(File());
  }
}

TEST_F(BestList, AnEmptyNameCannotBeConfirmed) {
  AfterGame(7);
  backend_->Type("x").Key(VK_BACK).Key(VK_RETURN);
  Run();
  ClickOn(form_->ok2);
  EXPECT_TRUE(form_->Panel2->Visible());
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(BestList, AConfirmedEntryIsStoredAndShownAtTheNextOpening) {
  enum How { Enter, Button };
  struct Case {
    const char* what;
    std::vector<std::string> before;
    const char* userBefore;
    int score;
    How how;
    std::vector<std::string> after;
    const char* userAfter;
    const char* colours;  // at the next opening
  };
  const Case cases[] = {
      {"rank 1 of an empty list", {}, "", 7, Enter, {"007 Zoe"}, "carla", "YYYYYYYYYY"},
      {"rank 2 keeps the stored user", {"050 Ann"}, "bert", 7, Button, {"050 Ann", "007 Zoe"}, "bert", "YYYYYYYYYY"},
      {"rank 1 takes it over", {"050 Ann"}, "bert", 60, Button, {"060 Zoe", "050 Ann"}, "carla", "YYYYYYYYYY"},
      {"a winner", {"050 Ann"}, "", 91, Enter, {"091 Zoe", "050 Ann"}, "carla", "LYYYYYYYYY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteList(c.before, c.userBefore);
    gross = false;  // a new game
    AfterGame(c.score);
    backend_->ClearSounds();
    backend_->Type("zoe");
    if (c.how == Enter) backend_->Key(VK_RETURN);
    Run();
    if (c.how == Button) ClickOn(form_->ok2);
    EXPECT_FALSE(form_->Panel2->Visible());
    EXPECT_EQ(form_->Label1->Parent(), form_);
    EXPECT_EQ(SoundsNamed("karte"), 1);
    EXPECT_EQ(StoredBeste(), BesteLines(c.after, c.userAfter));
    View();
    EXPECT_EQ(RowTexts(form_), Ten(c.after));
    EXPECT_EQ(ColourLetters(form_), c.colours);
    CloseScreen();
  }
}

// Through the keeper of the shared file, which takes only what a save of
// the game makes, every save of the game lands: an entry, one on rank 1
// with "User", a clear by the player stored under "User", a clear by the
// one whose score has just taken rank 1, and the options.
TEST_F(BestList, TheGamesOwnSavesLandThroughTheKeeper) {
  const auto full = Full(50, 5);
  WriteList(full, "bert");
  WriteText(shared_ / "QuorlX.mrk.journal", "");
  const pid_t keeper =
      StartKeeper({shared_.string(), kFileName, geteuid()}, FileKeys(), [] { return std::string("carla"); });
  ASSERT_GT(keeper, 0);

  AfterGame(20);  // rank 8 of bert's list, below the 20 there
  backend_->Type("jo");
  Run();
  CloseScreen();
  auto placed = full;
  placed.insert(placed.begin() + 7, "020 Jo");
  placed.pop_back();
  EXPECT_EQ(StoredBeste(), BesteLines(placed, "bert"));

  gross = false;
  AfterGame(60);  // rank 1: she may clear before she names it
  ClickOn(form_->loesch);
  ClickOn(form_->ja);
  CloseScreen();
  EXPECT_EQ(StoredBeste(), BesteLines({}));

  gross = false;
  AfterGame(30);
  backend_->Type("jo");
  Run();
  CloseScreen();
  EXPECT_EQ(StoredBeste(), BesteLines({"030 Jo"}, "carla"));

  WriteList(full, "carla");
  View();
  ClickOn(form_->loesch);
  ClickOn(form_->ja);
  CloseScreen();
  EXPECT_EQ(StoredBeste(), BesteLines({}));

  hund = 2;
  ohne = true;
  form_->schreiben();
  EXPECT_EQ(SectionLines(ReadText(File()), "carla"),
            (std::vector<std::string>{"laut=1", "hund=2", "viel=0", "ohne=1", "schnell=0"}));
  EXPECT_TRUE(backend_->Messages().empty()) << "a save was refused";

  RouteIniFile(File().string(), nullptr);
  EXPECT_EQ(waitpid(keeper, nullptr, 0), keeper);
}

TEST_F(BestList, ClearingDropsAPendingEntryAndForgetsTheUser) {
  const auto full = Full(50, 5);
  WriteList(full, "bert");
  AfterGame(60);  // rank 1: this player may clear at once
  backend_->Type("zoe");
  Run();
  ASSERT_TRUE(form_->loesch->Enabled());
  ClickOn(form_->loesch);
  ASSERT_TRUE(form_->Panel3->Visible());
  ClickOn(form_->ja);

  EXPECT_FALSE(form_->Panel3->Visible());
  EXPECT_TRUE(form_->Panel2->Visible());
  EXPECT_EQ(RowTexts(form_), Ten({}));
  EXPECT_EQ(ColourLetters(form_), "YYYYYYYYYY");
  EXPECT_FALSE(form_->Edit1->Visible());
  EXPECT_FALSE(form_->loesch->Visible());
  EXPECT_FALSE(bester);
  EXPECT_TRUE(form_->ok2->Enabled());
  EXPECT_EQ(form_->ok2->Left(), 216);
  EXPECT_EQ(form_->ok2->Top(), 326);
  EXPECT_EQ(form_->nam->Caption(), "Übersicht");
  EXPECT_EQ(form_->nam->Left(), (500 - form_->nam->Width()) / 2);
  EXPECT_EQ(StoredBeste(), BesteLines({}));

  // Closing now stores nothing of the dropped entry.
  ClickOn(form_->ok2);
  EXPECT_FALSE(form_->Panel2->Visible());
  EXPECT_EQ(StoredBeste(), BesteLines({}));
}

TEST_F(BestList, NoKeepsTheListAndGivesTheNameFieldItsFocusBack) {
  const auto full = Full(50, 5);
  WriteList(full, "carla");
  AfterGame(30);
  backend_->Type("jo");
  Run();
  const auto shown = RowTexts(form_);
  ClickOn(form_->loesch);
  ASSERT_TRUE(form_->Panel3->Visible());
  form_->Panel3->SetFocus();  // wherever the focus went meanwhile
  ClickOn(form_->nein);
  EXPECT_FALSE(form_->Panel3->Visible());
  EXPECT_EQ(RowTexts(form_), shown);
  EXPECT_EQ(form_->ActiveControl(), form_->Edit1);
  backend_->Type("e");
  Run();
  EXPECT_EQ(form_->Edit1->Text(), "Joe");
  EXPECT_EQ(StoredBeste(), BesteLines(full, "carla"));

  // While viewing there is no name field to go back to.
  CloseScreen();
  View();
  ClickOn(form_->loesch);
  ClickOn(form_->nein);
  EXPECT_FALSE(form_->Panel3->Visible());
  EXPECT_TRUE(backend_->Messages().empty());
}

// The backend hears where typed text goes (a page lays its own text input
// there): the name field on the new entry's row while it has the focus,
// nothing while the question covers it, while viewing or once the screen
// is closed.
TEST_F(BestList, TheBackendHearsWhereTheNameIsTyped) {
  const TRect none{0, 0, 0, 0};
  const TRect rank3 = Bounds(207, 92 + 2 * 20, 162, 23);
  WriteList(Full(50, 5), "carla");
  AfterGame(42);
  EXPECT_EQ(backend_->TextField(), rank3);
  ClickOn(form_->loesch);
  EXPECT_EQ(backend_->TextField(), none);
  ClickOn(form_->nein);
  EXPECT_EQ(backend_->TextField(), rank3);
  backend_->Type("jo").Key(VK_RETURN);
  Run();
  EXPECT_FALSE(form_->Panel2->Visible());
  EXPECT_EQ(backend_->TextField(), none);
  View();
  EXPECT_EQ(backend_->TextField(), none);
}

// While the question before clearing is shown, no key reaches the name
// field under it: typing and Enter change nothing, and either answer
// leaves the screen in a state it can be left from.
TEST_F(BestList, TheClearQuestionKeepsKeysFromTheNameField) {
  struct Case {
    const char* what;
    bool yes;
    std::vector<std::string> stored;
  };
  const auto full = Full(50, 5);
  std::vector<std::string> withJoe = {"060 Joe"};
  withJoe.insert(withJoe.end(), full.begin(), full.end() - 1);
  const Case cases[] = {
      {"no: back to the name", false, withJoe},
      {"yes: the list is cleared", true, Ten({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteList(full, "carla");
    gross = false;
    AfterGame(60);
    backend_->Type("jo");
    Run();
    ClickOn(form_->loesch);
    ASSERT_TRUE(form_->Panel3->Visible());
    backend_->Type("xy").Key(VK_BACK).Key(VK_RETURN);
    Run();
    EXPECT_EQ(form_->Edit1->Text(), "Jo");
    EXPECT_TRUE(form_->Panel3->Visible());
    EXPECT_TRUE(form_->Panel2->Visible());
    EXPECT_EQ(StoredBeste(), BesteLines(full, "carla"));
    ClickOn(c.yes ? form_->ja : form_->nein);
    EXPECT_FALSE(form_->Panel3->Visible());
    EXPECT_TRUE(form_->Panel2->Visible());
    if (!c.yes) {
      backend_->Type("e").Key(VK_RETURN);
      Run();
      EXPECT_FALSE(form_->Panel2->Visible());
    }
    EXPECT_EQ(StoredBeste(), BesteLines(c.stored, c.yes ? "" : "carla"));
    EXPECT_TRUE(backend_->Messages().empty());
    CloseScreen();
  }
}

// The message box of a refused write is modal: keys and clicks made on the
// window while it is open are dropped, not replayed after OK; input after
// it counts again.
TEST_F(BestList, InputMadeWhileAMessageBoxIsOpenIsDropped) {
  WriteList({"050 Ann"});
  const std::string file = inidatei;
  AfterGame(30);
  const fs::path refused = tmp_.path() / "refused" / "QuorlX.mrk";
  fs::create_directories(refused);
  inidatei = refused.string();
  backend_->SetMessageBoxTime(2000);
  const TPoint ok = form_->ok2->WindowOrigin();
  backend_->Type("jo").Key(VK_RETURN);  // refused: the box opens for 2 s
  backend_->Wait(300).Type("x").Key(VK_RETURN);
  backend_->Wait(300).Click(ok.X + 30, ok.Y + 16);
  backend_->Wait(2000).Type("y");  // after the box
  Run();
  EXPECT_EQ(backend_->Messages().size(), 1u);
  EXPECT_TRUE(form_->Panel2->Visible());
  EXPECT_EQ(form_->Edit1->Text(), "Joy");
  inidatei = file;
  EXPECT_EQ(StoredBeste(), BesteLines({"050 Ann"}));
}

// A rank whose first three characters are no number counts as a free
// rank: the screen opens, the score is placed, and the broken text is
// shown as it stands and moves down like a free rank.
TEST_F(BestList, ARankThatIsNoNumberCountsAsAFreeRank) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    int score;  // -1: viewed
    std::vector<std::string> shown;
    int rank;  // of the name field; 0: none
  };
  const auto full = Full(50, 5);
  auto brokenLast = full;
  brokenLast[9] = "x9 Eve";
  auto brokenLastShown = full;
  brokenLastShown[9] = "003";
  const Case cases[] = {
      {"a word on rank 1", {"abc"}, 5, Ten({"005", "abc"}), 1},
      {"an empty rank 2", {"050 A", ""}, 5, Ten({"050 A", "005", ""}), 2},
      {"a number after two letters", {"050 A", "ab7 Bo"}, 5, Ten({"050 A", "005", "ab7 Bo"}), 2},
      {"0 points place nothing", {"050 A", "abc"}, 0, Ten({"050 A", "abc"}), 0},
      {"viewed as it stands", {"abc", ""}, -1, Ten({"abc", ""}), 0},
      {"ranks below the new score", {"050 A", "xyz"}, 60, Ten({"060", "050 A", "xyz"}), 1},
      {"a broken rank 10 of a full list is replaced", brokenLast, 3, brokenLastShown, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteList(c.rows);
    if (c.score < 0) {
      View();
    } else {
      AfterGame(c.score);
    }
    EXPECT_TRUE(form_->Panel2->Visible());
    EXPECT_EQ(RowTexts(form_), c.shown);
    EXPECT_EQ(form_->Edit1->Visible(), c.rank > 0);
    if (c.rank > 0) { EXPECT_EQ(form_->Edit1->Top(), 92 + 20 * (c.rank - 1)); }
    CloseScreen();
  }
  EXPECT_TRUE(backend_->Messages().empty());
}

// A name is written before ok's sound, yet a refused write shows its box
// after the sound, as ever, and the screen stays open.
TEST_F(BestList, ARefusedNameShowsItsBoxAfterTheButtonsSound) {
  WriteList({"050 Ann"});
  AfterGame(30);
  const fs::path refused = tmp_.path() / "refused" / "QuorlX.mrk";
  fs::create_directories(refused);
  inidatei = refused.string();
  backend_->SetMessageBoxTime(2000);
  backend_->ClearSounds();
  const std::uint32_t t0 = backend_->Ticks();
  backend_->Type("jo").Key(VK_RETURN);
  Run();
  ASSERT_EQ(backend_->Messages().size(), 1u);
  ASSERT_EQ(SoundsNamed("karte"), 1);
  for (const auto& s : backend_->Sounds()) {
    if (s.name == "karte") {
      EXPECT_LT(s.time + s.durationMs - t0, 2000u);  // ended before the box
    }
  }
  EXPECT_TRUE(form_->Panel2->Visible());
}

// Confirming again after a refused write stores the entry once: the
// score's three digits, a blank and the name.
TEST_F(BestList, ConfirmingAgainAfterARefusedWriteStoresTheNameOnce) {
  WriteList({"050 Ann"});
  const std::string file = inidatei;
  AfterGame(30);
  backend_->Type("jo").Key(VK_RETURN);
  // The settings file's path is a folder: the write is refused, for root too.
  const fs::path refused = tmp_.path() / "refused" / "QuorlX.mrk";
  fs::create_directories(refused);
  inidatei = refused.string();
  Run();
  ASSERT_EQ(backend_->Messages().size(), 1u);
  ASSERT_TRUE(form_->Panel2->Visible());
  inidatei = file;
  backend_->Key(VK_RETURN);
  Run();
  EXPECT_FALSE(form_->Panel2->Visible());
  EXPECT_EQ(StoredBeste(), BesteLines({"050 Ann", "030 Jo"}));
}

}  // namespace
}  // namespace quorlx_test
