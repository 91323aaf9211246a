// The behaviour of controls, input and the message loop that the game
// relies on, driven through the headless backend's scripted input.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"
#include "base/SysUtils.h"
#include "toolkit/System.h"
#include "backends/headless/HeadlessBackend.h"

namespace {

class TestForm : public TForm {
 public:
  explicit TestForm(TComponent* owner) : TForm(owner) {
    SetBounds(0, 0, 200, 150);
    SetColor(0x102030);
  }
};

// Records the notifications a control receives.
class Probe : public TCustomControl {
 public:
  Probe(TComponent* owner, std::vector<std::string>* log, const char* name)
      : TCustomControl(owner), log_(log), name_(name) {}
  void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
    Log("down", x, y, s);
    (void)b;
    TCustomControl::MouseDown(b, s, x, y);
  }
  void MouseMove(TShiftState s, int x, int y) override { Log("move", x, y, s); }
  void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
    (void)b;
    Log("up", x, y, s);
  }
  void Click() override { log_->push_back(name_ + " click"); }
  void DblClick() override { log_->push_back(name_ + " dblclick"); }
  void MouseLeave() override { log_->push_back(name_ + " leave"); }
  void MouseEnter() override { log_->push_back(name_ + " enter"); }

 private:
  void Log(const char* what, int x, int y, TShiftState s) {
    log_->push_back(name_ + " " + what + " " + std::to_string(x) + "," + std::to_string(y) +
                    ((s & ssDouble) ? " double" : ""));
  }
  std::vector<std::string>* log_;
  std::string name_;
};

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto b = std::make_unique<HeadlessBackend>();
    backend = b.get();
    InitPlatform(std::move(b));
    Application->CreateForm(form);
  }
  void TearDown() override { ShutdownPlatform(); }

  template <class C>
  C* Make(TWinControl* parent, int l, int t, int w, int h) {
    C* c = new C(form);
    c->SetParent(parent);
    c->SetBounds(l, t, w, h);
    return c;
  }
  Probe* MakeProbe(const char* name, int l, int t, int w, int h) {
    Probe* p = new Probe(form, &log, name);
    p->SetParent(form);
    p->SetBounds(l, t, w, h);
    return p;
  }
  void Run() { backend->RunScript(); }

  HeadlessBackend* backend = nullptr;
  TestForm* form = nullptr;
  std::vector<std::string> log;
};

TEST_F(LayerTest, WindowedControlsLieAboveGraphicOnesAndLaterAboveEarlier) {
  TPanel* panel = Make<TPanel>(form, 10, 10, 50, 50);
  panel->SetColor(0x0000AA);
  TImage* image = Make<TImage>(form, 30, 30, 50, 50);  // created later, but graphic
  image->Canvas()->Brush.Color = 0x00AA00;
  image->Canvas()->FillRect(Rect(0, 0, 50, 50));
  TImage* image2 = Make<TImage>(form, 40, 40, 50, 50);
  image2->Canvas()->Brush.Color = 0xAA0000;
  image2->Canvas()->FillRect(Rect(0, 0, 50, 50));
  Run();
  EXPECT_EQ(backend->FramePixel(35, 35), 0x0000AAu);  // panel over the image
  EXPECT_EQ(backend->FramePixel(65, 35), 0x00AA00u);
  EXPECT_EQ(backend->FramePixel(45, 45), 0x0000AAu);
  EXPECT_EQ(backend->FramePixel(70, 70), 0xAA0000u);  // later image over earlier
  EXPECT_EQ(backend->FramePixel(5, 5), 0x102030u);    // the form's colour
  EXPECT_EQ(form->ControlAtPos({35, 35}), panel);
  EXPECT_EQ(form->ControlAtPos({70, 70}), image2);

  // A control moved to a new parent lies above that parent's children and
  // counts from its client origin.
  TPanel* host = Make<TPanel>(form, 100, 0, 100, 100);
  host->SetColor(0x333333);
  TImage* back = Make<TImage>(host, 0, 0, 100, 100);
  back->Canvas()->Brush.Color = 0x444444;
  back->Canvas()->FillRect(Rect(0, 0, 100, 100));
  image->SetParent(host);
  image->SetBounds(5, 5, 50, 50);
  Run();
  EXPECT_EQ(backend->FramePixel(110, 10), 0x00AA00u);
  EXPECT_EQ(backend->FramePixel(160, 60), 0x444444u);
  EXPECT_EQ(host->ControlAtPos({10, 10}), image);
}

// A picture that covers the whole window hides what lies beneath it, which
// is then not painted; one drawn with a transparent colour, or smaller
// than its place, hides nothing.
TEST_F(LayerTest, OnlyAnOpaquePictureOverItsWholePlaceHidesWhatLiesBeneath) {
  TImage* under = Make<TImage>(form, 10, 10, 20, 20);
  under->Canvas()->Brush.Color = 0x00AA00;
  under->Canvas()->FillRect(Rect(0, 0, 20, 20));
  TImage* back = Make<TImage>(form, 0, 0, 200, 150);
  back->Canvas()->Brush.Color = 0x444444;
  back->Canvas()->FillRect(Rect(0, 0, 200, 150));
  TImage* top = Make<TImage>(form, 50, 50, 10, 10);
  top->Canvas()->Brush.Color = 0xAA0000;
  top->Canvas()->FillRect(Rect(0, 0, 10, 10));
  Run();
  EXPECT_EQ(backend->FramePixel(15, 15), 0x444444u);
  EXPECT_EQ(backend->FramePixel(55, 55), 0xAA0000u);
  EXPECT_EQ(backend->FramePixel(5, 5), 0x444444u);

  back->SetTransparent(true);  // its colour is its transparent colour: all of it lets through
  Run();
  EXPECT_EQ(backend->FramePixel(15, 15), 0x00AA00u);
  EXPECT_EQ(backend->FramePixel(5, 5), 0x102030u);
  EXPECT_EQ(backend->FramePixel(55, 55), 0xAA0000u);

  back->SetTransparent(false);
  back->Picture()->SetSize(100, 150);  // the right half of its place shows what lies beneath
  Run();
  EXPECT_EQ(backend->FramePixel(15, 15), 0x444444u);
  EXPECT_EQ(backend->FramePixel(150, 5), 0x102030u);
}

TEST_F(LayerTest, HiddenAndDisabledControlsLetPressesThrough) {
  Probe* below = MakeProbe("below", 0, 0, 100, 100);
  Probe* above = MakeProbe("above", 20, 20, 40, 40);
  above->Hide();
  auto logged = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) != log.end(); };
  backend->Click(30, 30);
  Run();
  EXPECT_TRUE(logged("below down 30,30"));
  log.clear();
  above->Show();
  above->SetEnabled(false);
  backend->Wait(1000).Click(31, 31);
  Run();
  EXPECT_TRUE(logged("below down 31,31"));
  EXPECT_FALSE(logged("above down 11,11"));
  (void)below;
}

TEST_F(LayerTest, CaptureKeepsTheMouseUntilReleaseAndLeaveComesAfterIt) {
  MakeProbe("a", 0, 0, 50, 50);
  MakeProbe("b", 100, 0, 50, 50);
  backend->Move(10, 10).Press().Move(120, 10).Move(20, 10).Move(120, 20).Release();
  Run();
  const std::vector<std::string> expected = {
      "a enter",       "a move 10,10", "a down 10,10", "a move 120,10", "a move 20,10",
      "a move 120,20", "a up 120,20",  "a leave",      "b enter",
  };
  EXPECT_EQ(log, expected);
}

TEST_F(LayerTest, ClickComesBeforeMouseUpAndOnlyInsideTheControl) {
  MakeProbe("a", 0, 0, 50, 50);
  backend->Move(10, 10).Press().Release();
  backend->Wait(1000).Press().Move(70, 10).Release();
  Run();
  const std::vector<std::string> expected = {
      "a enter",      "a move 10,10", "a down 10,10", "a click", "a up 10,10",
      "a down 10,10", "a move 70,10", "a up 70,10",   "a leave",
  };
  EXPECT_EQ(log, expected);
}

TEST_F(LayerTest, ImagesRecogniseDoubleClicksButControlsWithoutTheStyleDoNot) {
  TImage* image = Make<TImage>(form, 0, 0, 50, 50);
  int clicks = 0, doubles = 0;
  image->OnClick = [&](TObject*) { ++clicks; };
  image->OnDblClick = [&](TObject*) { ++doubles; };
  Probe* plain = MakeProbe("p", 100, 0, 50, 50);
  plain->SetControlStyle(csCaptureMouse | csClickEvents);  // no double clicks

  backend->Click(10, 10).Wait(100).Click(10, 10);
  backend->Wait(1000).Click(110, 10).Wait(100).Click(110, 10);
  Run();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(doubles, 1);
  int plainClicks = 0;
  for (const std::string& s : log) {
    if (s == "p click") ++plainClicks;
    EXPECT_EQ(s.find("double"), std::string::npos) << s;
  }
  EXPECT_EQ(plainClicks, 2);

  // Too slow or too far apart: two single clicks. A right click is none.
  clicks = doubles = 0;
  backend->Wait(1000).Click(10, 10).Wait(600).Click(10, 10).Wait(1000).Click(10, 10).Wait(50).Click(20, 10);
  backend->Wait(1000).Click(10, 10, mbRight);
  Run();
  EXPECT_EQ(clicks, 4);
  EXPECT_EQ(doubles, 0);
}

TEST_F(LayerTest, ProcessMessagesNestsInsideAHandler) {
  TImage* first = Make<TImage>(form, 0, 0, 50, 50);
  TImage* second = Make<TImage>(form, 100, 0, 50, 50);
  std::vector<std::string> order;
  first->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    order.push_back("first begins");
    Application->ProcessMessages();  // handles the press on the second image
    order.push_back("first ends");
  };
  second->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { order.push_back("second"); };
  backend->Click(10, 10).Click(110, 10);
  Run();
  const std::vector<std::string> expected = {"first begins", "second", "first ends"};
  EXPECT_EQ(order, expected);
}

TEST_F(LayerTest, InputDuringSleepWaitsForTheNextProcessing) {
  TImage* image = Make<TImage>(form, 0, 0, 50, 50);
  std::vector<std::uint32_t> pressTimes;
  std::uint32_t start = GetTickCount();
  image->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    pressTimes.push_back(GetTickCount() - start);
    if (pressTimes.size() == 1) Sleep(500);
  };
  backend->Click(10, 10).Wait(100).Click(20, 20);
  Application->ProcessMessages();
  // The second press, made 100 ms into the sleep, is handled right after it
  // at the same processing point, not in the middle of the sleep.
  ASSERT_EQ(pressTimes.size(), 2u);
  EXPECT_EQ(pressTimes[0], 0u);
  EXPECT_EQ(pressTimes[1], 500u);
  // And the frame was not repainted during the sleep.
}

TEST_F(LayerTest, SleepDoesNotRepaint) {
  TImage* image = Make<TImage>(form, 0, 0, 50, 50);
  image->Canvas()->Brush.Color = 0x00FF00;
  image->Canvas()->FillRect(Rect(0, 0, 50, 50));
  Run();
  int frames = backend->FramesPresented();
  image->Hide();
  Sleep(300);
  EXPECT_EQ(backend->FramesPresented(), frames);
  EXPECT_EQ(backend->FramePixel(5, 5), 0x00FF00u);
  Run();
  EXPECT_EQ(backend->FramePixel(5, 5), 0x102030u);
}

TEST(TickCount, DeadlinesHoldAcrossTheWrap) {
  struct Case {
    std::uint32_t now, deadline;
    bool before;
  };
  const Case cases[] = {
      {0xFFFFFF00u, 0xFFFFFF00u + 1000u, true},  // the deadline wrapped past zero
      {0x000002E7u, 0x000002E8u, true},
      {0x000002E8u, 0x000002E8u, false},
      {0x00000010u, 0xFFFFFFF0u, false},  // just after a deadline that lay before the wrap
      {100u, 99u, false},
  };
  for (const Case& c : cases) EXPECT_EQ(TickBefore(c.now, c.deadline), c.before) << c.now << " " << c.deadline;
}

TEST_F(LayerTest, CursorOverrideAndInheritedCursors) {
  CursorImage img;
  img.width = img.height = 32;
  img.argb.assign(32 * 32, 0xFF000000u);
  HCURSOR arrow = backend->CreateCursor(img);
  HCURSOR hand = backend->CreateCursor(img);
  Screen->SetCursors(99, arrow);
  Screen->SetCursors(100, hand);
  form->SetCursor(99);
  TPanel* panel = Make<TPanel>(form, 0, 0, 100, 100);  // no cursor of its own
  TImage* img1 = Make<TImage>(panel, 10, 10, 30, 30);
  img1->SetCursor(100);
  TPanel* off = Make<TPanel>(form, 120, 0, 50, 50);
  off->SetCursor(100);
  off->SetEnabled(false);

  struct Step {
    int x, y;
    TCursor screen;
    HCURSOR shown;
    bool visible;
  };
  const Step steps[] = {
      {50, 50, crDefault, arrow, true},  // the panel shows its parent's cursor
      {20, 20, crDefault, hand, true},
      {20, 20, crNone, nullptr, false},  // -1 hides the pointer
      {20, 20, 99, arrow, true},         // an override beats the control's own
      {20, 20, crDefault, hand, true},
      {130, 10, crDefault, arrow, true},  // a disabled control shows what lies beneath
  };
  for (const Step& s : steps) {
    backend->Move(s.x, s.y);
    Run();
    Screen->SetCursor(s.screen);
    EXPECT_EQ(backend->ShownCursor(), s.shown) << s.x << "," << s.y << " " << s.screen;
    EXPECT_EQ(backend->CursorVisible(), s.visible);
  }
  // A removed number falls back to the system's arrow.
  Screen->SetCursors(100, nullptr);
  backend->Move(21, 21);
  Run();
  EXPECT_EQ(backend->ShownCursor(), nullptr);
}

TEST_F(LayerTest, SettingThePointerToItsOwnPlaceSendsAMove) {
  MakeProbe("a", 0, 0, 50, 50);
  backend->Move(10, 12);
  Run();
  log.clear();
  TPoint p;
  ASSERT_TRUE(GetCursorPos(p));
  SetCursorPos(p.X, p.Y);
  EXPECT_TRUE(log.empty());  // only at the next processing
  Run();
  const std::vector<std::string> expected = {"a move 10,12"};
  EXPECT_EQ(log, expected);
}

TEST_F(LayerTest, KeysGoToTheFocusedEditAndTheRestIsOfferedAsAccelerators) {
  TEdit* edit = Make<TEdit>(form, 0, 0, 100, 20);
  edit->SetMaxLength(5);
  std::vector<char32_t> offered;
  class Taker : public TCustomControl {
   public:
    Taker(TComponent* o, std::vector<char32_t>* seen) : TCustomControl(o), seen_(seen) {}
    bool DialogChar(char32_t c) override {
      seen_->push_back(c);
      return c == U'x';
    }
    std::vector<char32_t>* seen_;
  };
  auto* taker = new Taker(form, &offered);
  taker->SetParent(form);
  int changes = 0;
  edit->OnChange = [&](TObject*) { ++changes; };
  edit->OnKeyPress = [&](TObject*, char32_t& k) {
    if (k == U'*') k = 0;     // swallowed
    if (k == U'a') k = U'A';  // replaced
  };
  edit->SetFocus();
  backend->Type("aü*ßbcdef").Key(VK_BACK).Key(VK_RETURN);
  Run();
  EXPECT_EQ(edit->Text(), "Aüßb");  // at most five characters, then a Backspace
  EXPECT_EQ(changes, 6);
  EXPECT_TRUE(offered.empty());

  // Without a focused edit the characters are offered to the controls.
  edit->Hide();
  backend->Type("qx");
  Run();
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0], U'q');
  EXPECT_EQ(offered[1], U'x');

  // A hidden control cannot take the focus.
  EXPECT_THROW(edit->SetFocus(), Exception);
}

// An input method's composition shows in the edit as typed text does, by
// the edit's own rules; each new state of it takes the place of the last
// from the first character where they differ, and its final text ends it.
TEST_F(LayerTest, AComposedWordShowsAsItGrowsByTheRulesOfTypedKeys) {
  TEdit* edit = Make<TEdit>(form, 0, 0, 100, 20);
  edit->SetMaxLength(6);
  int pressed = 0;
  edit->OnKeyPress = [&](TObject*, char32_t& k) {
    if (k == U'*') k = 0;                             // refused
    if (k == U'a' && edit->Text().empty()) k = U'A';  // the first letter upper-cased
    if (k != 0 && k != 8) ++pressed;
  };
  edit->SetFocus();
  struct Step {
    const char* text;
    bool composing;
    const char* shown;
  };
  const Step steps[] = {
      {"a", true, "A"},
      {"a*", true, "A"},
      {"a*bc", true, "Abc"},
      {"a*bd", true, "Abd"},
      {"a*bdefgh", true, "Abdefg"},
      {"a*bde", true, "Abde"},
      {"a*bdz", false, "Abdz"},
      {"q", true, "Abdzq"},
  };
  for (const Step& s : steps) {
    if (s.composing) backend->Compose(s.text);
    else backend->Type(s.text);
    Run();
    EXPECT_EQ(edit->Text(), s.shown) << s.text;
  }
  // Each letter was pressed once as it came (h too, which the full edit
  // refused): a, b, c, d, e, f, g, h, z, q.
  EXPECT_EQ(pressed, 10);
  // A key ends the composition where it stands: the next one is new.
  backend->Key(VK_LEFT).Compose("r");
  Run();
  EXPECT_EQ(edit->Text(), "Abdzrq");
  // An empty final text erases what was composed.
  backend->Key(VK_END).Key(VK_BACK).Compose("st");
  Run();
  EXPECT_EQ(edit->Text(), "Abdzrs");
  backend->Type("");
  Run();
  EXPECT_EQ(edit->Text(), "Abdzr");
}

TEST_F(LayerTest, TheFormSeesEveryKeyFirstAndWhatItLeavesReachesTheFocusedEdit) {
  TEdit* edit = Make<TEdit>(form, 0, 0, 100, 20);
  std::vector<char32_t> pressed;
  edit->OnKeyPress = [&](TObject*, char32_t& k) { pressed.push_back(k); };
  std::vector<std::string> seen;
  form->OnKeyDown = [&](TObject* sender, int& key, TShiftState, bool repeat) {
    EXPECT_EQ(sender, form);
    seen.push_back(std::to_string(key) + (repeat ? " again" : ""));
    if (key == VK_ESCAPE) key = 0;  // taken by the form
  };

  // Without the preview the form hears nothing.
  edit->SetFocus();
  backend->Key(VK_RETURN);
  Run();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(pressed, std::vector<char32_t>{13});

  // With it, the form hears each key first, the focused edit or none;
  // typed text still goes to the edit alone.
  form->SetKeyPreview(true);
  pressed.clear();
  backend->Key(VK_0 + 3).Type("3").Key(VK_NUMPAD0 + 3).Key(VK_SPACE).Type(" ");
  backend->Key(VK_RETURN).Key(VK_RETURN, 0, true).Key(VK_ESCAPE).Key(VK_BACK);
  Run();
  const std::vector<std::string> expected = {"51", "99", "32", "13", "13 again", "27", "8"};
  EXPECT_EQ(seen, expected);
  // The Escape the form took never reaches the edit; the rest do as before.
  EXPECT_EQ(pressed, (std::vector<char32_t>{U'3', U' ', 13, 13, 8}));
  EXPECT_EQ(edit->Text(), "3");  // the space, then the Backspace

  edit->Hide();
  seen.clear();
  backend->Key(VK_0 + 1);
  Run();
  EXPECT_EQ(seen, std::vector<std::string>{"49"});
}

TEST_F(LayerTest, AnEscapingErrorIsReportedAndTheProgramGoesOn) {
  TImage* image = Make<TImage>(form, 0, 0, 50, 50);
  int handled = 0;
  image->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    ++handled;
    if (handled == 1) throw Exception("In /x kann nicht geschrieben werden");
  };
  // The second click comes after the message box is closed.
  backend->Click(10, 10).Wait(10).Click(10, 10);
  Run();
  EXPECT_EQ(handled, 2);
  ASSERT_EQ(backend->Messages().size(), 1u);
  EXPECT_EQ(backend->Messages()[0], "In /x kann nicht geschrieben werden");
}

TEST_F(LayerTest, SystemMoveFollowsThePointerUntilTheLeftButtonComesUp) {
  TImage* image = Make<TImage>(form, 0, 0, 200, 150);
  image->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, int, int) {
    if (b == mbLeft) form->SystemMove();
  };
  TPoint start = backend->WindowPosition();
  image->Canvas()->Brush.Color = 0x00FF00;
  image->Canvas()->FillRect(Rect(0, 0, 200, 150));
  backend->Move(20, 20).Press().Move(30, 25).Move(60, 40).Release();
  Application->ProcessMessages();
  EXPECT_EQ(backend->WindowPosition(), (TPoint{start.X + 40, start.Y + 20}));
  // After the move the pointer is again where it was on the window.
  EXPECT_EQ(backend->PointerPosition(), (TPoint{20, 20}));
}

TEST_F(LayerTest, CloseRequestEndsTheLoopThroughOnClose) {
  int closes = 0;
  form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
  backend->Close();
  Application->Run();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(Application->Terminated());
}

// The d-pad's walk through a form's controls: in the order of the window's
// list of its controls when it has one, the pressable entries each once;
// as the controls lie on the form when it lists none.
class FocusTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    // a and b in a row, c below them; d cannot be pressed while disabled,
    // e takes no clicks.
    a = Pressed("a", 100, 10, true);
    b = Pressed("b", 10, 10, true);
    c = Pressed("c", 10, 80, true);
    d = Pressed("d", 100, 80, true);
    d->SetEnabled(false);
    e = Pressed("e", 150, 80, false);
  }

  TPanel* Pressed(const char* name, int l, int t, bool clicks) {
    TPanel* p = Make<TPanel>(form, l, t, 40, 40);
    p->SetName(name);
    if (clicks) p->OnClick = [](TObject*) {};
    return p;
  }

  // The name of the marked control after each press.
  std::vector<std::string> Walk(const std::vector<int>& buttons) {
    std::vector<std::string> marks;
    for (int button : buttons) {
      backend->Wait(20).PadPress(button);
      Run();
      marks.push_back(Application->Marked() ? Application->Marked()->Name() : "-");
    }
    return marks;
  }

  TPanel *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr;
};

struct WalkCase {
  const char* what;
  // The controls the form lists, by name ("" an entry of no control);
  // none: the form lists nothing.
  std::optional<std::vector<std::string>> listed;
  std::vector<int> buttons;
  std::vector<std::string> marks;
};

TEST_F(FocusTest, TheDpadWalksTheListedOrderElseTheFormAsItLies) {
  const WalkCase cases[] = {
      {"a form that lists none: top to bottom, left to right",
       std::nullopt,
       {PAD_RIGHT, PAD_RIGHT, PAD_RIGHT, PAD_RIGHT},
       {"b", "a", "c", "b"}},
      {"the list's order, round at its end",
       std::vector<std::string>{"c", "a", "b"},
       {PAD_DOWN, PAD_DOWN, PAD_DOWN, PAD_DOWN},
       {"c", "a", "b", "c"}},
      {"back along the list by left and up",
       std::vector<std::string>{"c", "a", "b"},
       {PAD_RIGHT, PAD_LEFT, PAD_UP, PAD_UP},
       {"c", "b", "a", "c"}},
      {"a control listed twice is one step, what cannot be pressed none",
       std::vector<std::string>{"a", "d", "a", "e", "", "c"},
       {PAD_RIGHT, PAD_RIGHT, PAD_RIGHT},
       {"a", "c", "a"}},
      {"a list of nothing pressable: no mark", std::vector<std::string>{"d", "e"}, {PAD_RIGHT, PAD_A}, {"-", "-"}},
  };
  for (const WalkCase& k : cases) {
    SCOPED_TRACE(k.what);
    Application->SetMarked(nullptr);
    if (k.listed) {
      const std::vector<std::string> names = *k.listed;
      Application->SetAccessList([this, names] {
        std::vector<AccessControl> list;
        for (const std::string& n : names) {
          AccessControl entry;
          entry.id = n;
          entry.control = n.empty() ? nullptr : static_cast<TControl*>(form->FindComponent(n));
          list.push_back(entry);
        }
        return list;
      });
    } else {
      Application->SetAccessList(nullptr);
    }
    EXPECT_EQ(Walk(k.buttons), k.marks);
  }
}

// The list is asked at each press: a control the window lists no more is
// left out at once.
TEST_F(FocusTest, TheDpadFollowsTheListAsItIsNow) {
  std::vector<TControl*> listed = {a, b, c};
  Application->SetAccessList([&listed] {
    std::vector<AccessControl> list;
    for (TControl* k : listed) {
      AccessControl entry;
      entry.control = k;
      list.push_back(entry);
    }
    return list;
  });
  EXPECT_EQ(Walk({PAD_RIGHT}), std::vector<std::string>{"a"});
  listed = {a, c};
  EXPECT_EQ(Walk({PAD_RIGHT, PAD_RIGHT}), (std::vector<std::string>{"c", "a"}));
  Application->SetAccessList(nullptr);
}

}  // namespace
