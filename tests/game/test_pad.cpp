// Playing with a game controller on the virtual clock: A green, B red,
// Y yellow, X blue and either shoulder brown press the fields as the keys
// do, Start and Back act as Enter and Escape, a held button acts once, and
// with no game running the d-pad or the stick and A walk and press the
// window's buttons, the options panel and the best list included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Unit1.h"
#include "tests/support/QuorlFixture.h"

using namespace Unit1;

namespace {

// The face button of each coloured field, by its place on the controller.
const int kFieldButton[4] = {PAD_A, PAD_B, PAD_Y, PAD_X};
// The marker's place on each field.
const TPoint kMarker[5] = {{107, 125}, {224, 128}, {107, 241}, {223, 239}, {165, 182}};

class PadTest : public quorlx_test::QuorlTest {
 protected:
  void SetUp() override {
    QuorlTest::SetUp();
    Start();
    Application->ProcessMessages();
    b = backend_;
  }

  void Press(int button) {
    b->Wait(20).PadPress(button);
    b->RunScript();
  }

  void StartByPad() {
    b->AdvanceClock(1000);
    Press(PAD_START);
  }

  void SetFields(bool five) {
    viel = five;
    form_->opt();
  }

  // Plays the sequence shown, a brown field by the shoulders in turn.
  void PlayLevel(int& shoulder) {
    const std::vector<int> seq = folge;
    for (int f : seq) {
      if (f == 4) Press(shoulder++ % 2 ? PAD_RIGHT_SHOULDER : PAD_LEFT_SHOULDER);
      else Press(kFieldButton[f]);
    }
  }

  TControl* Marked() const { return Application->Marked(); }

  // Moves the mark down the window's buttons until it lies on `c`.
  void MarkByDpad(TControl* c) {
    for (int i = 0; i < 12 && Marked() != c; ++i) Press(PAD_DOWN);
    ASSERT_EQ(Marked(), c);
  }

  HeadlessBackend* b = nullptr;
};

TEST_F(PadTest, AWholeGameTo91PointsByButtons) {
  StartByPad();
  ASSERT_TRUE(laeuft);
  int shoulder = 0;
  for (int level = 1; level <= 13; ++level) {
    ASSERT_EQ(stufe, level);
    PlayLevel(shoulder);
  }
  EXPECT_EQ(punkte, 91);
  EXPECT_EQ(SoundsNamed("ERR"), 0);
  EXPECT_EQ(SoundsNamed("GEWO"), 1);
  EXPECT_FALSE(laeuft);
  EXPECT_TRUE(form_->Panel2->Visible());
}

// Five fields: either shoulder presses brown; with four, the shoulders
// press nothing.
TEST_F(PadTest, TheShouldersPressTheBrownFieldWithFive) {
  SetFields(true);
  // Games until one draws brown twice within its first six levels.
  int shoulder = 0, level = 0;
  for (std::uint64_t seed = 1; seed <= 20 && shoulder < 2; ++seed) {
    if (laeuft) form_->noClick(form_->no);
    b->SetSeed(seed);
    StartByPad();
    shoulder = level = 0;
    while (shoulder < 2 && level < 6 && laeuft) {
      PlayLevel(shoulder);
      ++level;
    }
  }
  ASSERT_TRUE(laeuft) << "a button missed its field";
  ASSERT_GE(shoulder, 2);
  EXPECT_EQ(punkte, level * (level + 1) / 2);
  // A shoulder on another field's turn is a wrong press on brown.
  const int due = folge[0];
  ASSERT_NE(due, 4);
  Press(PAD_LEFT_SHOULDER);
  EXPECT_EQ(form_->schild->Left(), kMarker[4].X);
  EXPECT_EQ(form_->schild->Top(), kMarker[4].Y);

  form_->Panel2->Hide();
  SetFields(false);
  StartByPad();
  Press(PAD_RIGHT_SHOULDER);
  Press(PAD_LEFT_SHOULDER);
  EXPECT_TRUE(laeuft);
  EXPECT_EQ(punkte, 0);
  EXPECT_EQ(SoundsNamed("ERR"), 1);  // only the loss above
}

TEST_F(PadTest, StartStartsAndBackStops) {
  Press(PAD_BACK);  // no game: nothing to stop
  EXPECT_FALSE(laeuft);
  StartByPad();
  ASSERT_TRUE(laeuft);
  Press(kFieldButton[folge[0]]);
  ASSERT_EQ(punkte, 1);
  const std::vector<int> before = folge;
  Press(PAD_START);  // a game runs: Start does nothing
  EXPECT_EQ(folge, before);
  Press(PAD_BACK);
  EXPECT_FALSE(laeuft);
  EXPECT_EQ(form_->pu->Caption(), "0");
  EXPECT_FALSE(form_->Panel2->Visible());  // a stop opens no list
  EXPECT_TRUE(form_->strt->Enabled());
}

// A button held down acts once: a second report of it before its release
// presses nothing, and neither does a stick held past its threshold.
TEST_F(PadTest, AHeldButtonActsOnce) {
  StartByPad();
  // Level 1 by A alone is right only when green is due: find the button
  // of the due field and hold it through level 1's press and beyond.
  const int button = kFieldButton[folge[0]];
  b->Wait(20).Pad(button, true).Wait(300).Pad(button, true).Wait(300).Pad(button, false);
  b->RunScript();
  EXPECT_EQ(punkte, 1);
  EXPECT_EQ(SoundsNamed("ERR"), 0);

  form_->noClick(form_->no);
  b->Wait(20).Stick(PAD_AXIS_X, 30000).Wait(20).Stick(PAD_AXIS_X, 12000).Wait(20).Stick(PAD_AXIS_X, 32767);
  b->RunScript();
  EXPECT_EQ(Marked(), form_->strt);  // one press: the mark comes to the first button
  b->Wait(20).Stick(PAD_AXIS_X, 0).Wait(20).Stick(PAD_AXIS_X, 30000);
  b->RunScript();
  EXPECT_EQ(Marked(), form_->werk);
  b->Wait(20).Stick(PAD_AXIS_X, 0).Wait(20).Stick(PAD_AXIS_Y, -30000);
  b->RunScript();
  EXPECT_EQ(Marked(), form_->strt);  // up goes back
}

// The buttons in the order the eye reads them; the mark shows on the
// window while its button can be pressed, and goes with a press of the
// mouse.
TEST_F(PadTest, TheDpadWalksTheButtonsAndTheMarkShows) {
  // The pixels of the start button's rectangle in the last frame.
  auto start = [&] {
    std::vector<TColor> px;
    const TPoint o = form_->strt->WindowOrigin();
    for (int y = o.Y; y < o.Y + form_->strt->Height(); ++y)
      for (int x = o.X; x < o.X + form_->strt->Width(); ++x) px.push_back(b->FramePixel(x, y));
    return px;
  };
  const std::vector<TColor> rest = start();
  // Disabled in a game without a mark.
  StartByPad();
  const std::vector<TColor> playing = start();
  Press(PAD_BACK);

  std::vector<TControl*> walked;
  for (int i = 0; i < 6; ++i) {
    Press(PAD_RIGHT);
    walked.push_back(Marked());
  }
  const std::vector<TControl*> row = {form_->strt, form_->werk, form_->liste, form_->mini, form_->aus, form_->strt};
  EXPECT_EQ(walked, row);
  Press(PAD_LEFT);
  EXPECT_EQ(Marked(), form_->aus);
  Press(PAD_RIGHT);
  ASSERT_EQ(Marked(), form_->strt);
  EXPECT_NE(start(), rest);
  // A on the marked Start starts a game, and the disabled button shows no mark.
  Press(PAD_A);
  ASSERT_TRUE(laeuft);
  EXPECT_EQ(start(), playing);
  Press(PAD_BACK);
  EXPECT_NE(start(), rest);  // enabled again: marked again
  // A press of the mouse elsewhere takes the mark away.
  b->Wait(20).Click(20, 370);
  b->RunScript();
  EXPECT_EQ(Marked(), nullptr);
  EXPECT_EQ(start(), rest);
}

TEST_F(PadTest, TheOptionsOpenAndCloseByDpadAndA) {
  const bool sound = laut;
  Press(PAD_RIGHT);
  Press(PAD_RIGHT);
  ASSERT_EQ(Marked(), form_->werk);
  Press(PAD_A);
  ASSERT_TRUE(form_->Panel1->Visible());
  // On the panel the mark walks the switches and ok; A turns a switch.
  MarkByDpad(form_->schlaut);
  Press(PAD_A);
  EXPECT_NE(laut, sound);
  MarkByDpad(form_->ok);
  Press(PAD_A);
  EXPECT_FALSE(form_->Panel1->Visible());
  EXPECT_EQ(laut, !sound);
  // The face buttons other than A do nothing at rest.
  for (int button : {PAD_B, PAD_X, PAD_Y, PAD_LEFT_SHOULDER}) Press(button);
  EXPECT_FALSE(form_->Panel1->Visible());
  EXPECT_FALSE(laeuft);
}

// The best list after a loss: the name is typed on the keyboard, A on ok
// confirms it; A mashed during "LEIDER" presses nothing on the list.
TEST_F(PadTest, AOnOkConfirmsATypedName) {
  StartByPad();
  Press(kFieldButton[folge[0]]);
  b->AdvanceClock(3000);
  b->RunScript();
  const int wrong = (folge[0] + 1) % 4;
  b->Wait(20)
      .PadPress(kFieldButton[wrong])
      .Wait(500)
      .PadPress(PAD_A)
      .Wait(500)
      .PadPress(PAD_DOWN)
      .Wait(200)
      .PadPress(PAD_A);
  b->RunScript();
  ASSERT_TRUE(form_->Panel2->Visible());
  ASSERT_TRUE(form_->Edit1->Visible());
  EXPECT_EQ(form_->Edit1->Text(), "");
  b->Wait(20).Type("Anna");
  b->RunScript();
  MarkByDpad(form_->ok2);
  Press(PAD_A);
  EXPECT_FALSE(form_->Panel2->Visible());
  const std::vector<std::string> rows = quorlx_test::SectionLines(quorlx_test::ReadText(File()), "Beste");
  EXPECT_NE(std::find_if(rows.begin(), rows.end(),
                         [](const std::string& r) { return r.size() > 9 && r.substr(r.size() - 9) == "=001 Anna"; }),
            rows.end())
      << quorlx_test::ReadText(File());
}

}  // namespace
