// The window is painted anew only where something changed. Every frame
// shown that way must equal the whole window composed afresh, through a
// game, its end displays, the best list and the options panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Unit1.h"
#include "tests/support/QuorlFixture.h"

using namespace Unit1;

namespace {

// Composes the whole window afresh at every frame shown and counts the
// frames that differ from it.
class CheckingBackend : public HeadlessBackend {
 public:
  void Present(const std::uint32_t* pixels, int w, int h) override {
    HeadlessBackend::Present(pixels, w, h);
    ++shown;
    TCustomForm* form = Application ? Application->MainForm() : nullptr;
    if (!form || form->Width() != w || form->Height() != h) return;
    std::vector<std::uint32_t> whole;
    form->PaintWindow(whole);
    for (int i = 0; i < w * h; ++i) {
      if (whole[i] != pixels[i]) {
        if (wrong++ == 0) first = "(" + std::to_string(i % w) + ", " + std::to_string(i / w) + ")";
        return;
      }
    }
  }
  void PresentRect(const std::uint32_t* pixels, int w, int h, const TRect& changed) override {
    last_changed = changed;
    HeadlessBackend::PresentRect(pixels, w, h, changed);
  }
  TRect last_changed{0, 0, 0, 0};  // the part of the last frame said to be new
  int shown = 0;
  int wrong = 0;
  std::string first;  // the first pixel that differed
};

class DamageTest : public quorlx_test::QuorlTest {
 protected:
  void SetUp() override {
    QuorlTest::SetUp();
    ResetState();
    auto backend = std::make_unique<CheckingBackend>();
    b = backend.get();
    backend_ = b;
    InitPlatform(std::move(backend));
    RegisterEmbeddedResources();
    versatzx = versatzy = 0;
    Application->CreateForm(FormQuorl);
    form_ = FormQuorl;
    Application->ProcessMessages();
  }
  void Press(int x, int y) {
    b->Wait(10).Move(x, y).Wait(10).Press().Release();
    b->RunScript();
  }
  CheckingBackend* b = nullptr;
};

TEST_F(DamageTest, EveryFrameEqualsTheWholeWindowComposedAfresh) {
  const TPoint field[4] = {{128, 146}, {245, 149}, {128, 262}, {244, 260}};
  // A game of two levels, then a wrong press: countdown, playbacks,
  // presses, the failure display and the best list asking for a name.
  b->AdvanceClock(1000);
  b->Click(306, 36);
  b->RunScript();
  for (int level = 0; level < 2; ++level) {
    const std::vector<int> seq = folge;
    for (int f : seq) Press(field[f].X, field[f].Y);
  }
  const int due = folge[0];
  Press(field[(due + 1) % 4].X, field[(due + 1) % 4].Y);
  b->Type("Zoe").Key(VK_RETURN);
  b->RunScript();
  // The options panel with every switch turned, then the best list viewed.
  ClickOn(form_->werk);
  for (TImage* s : {form_->schlaut, form_->schhund, form_->schfarb, form_->schschn, form_->schneu}) ClickOn(s);
  ClickOn(form_->ok);
  ClickOn(form_->liste);
  ClickOn(form_->ok2);
  b->RunScript();

  EXPECT_GT(b->shown, 20) << "the game did not run";
  EXPECT_EQ(b->wrong, 0) << b->wrong << " of " << b->shown << " frames differ, first at " << b->first;
}

// A window that lost what it showed gets the whole frame again, with what
// changed meanwhile in it.
TEST_F(DamageTest, AnExposedWindowIsShownWholeAsItStands) {
  form_->pu->SetCaption("7");
  b->Expose();
  b->RunScript();
  EXPECT_EQ(b->last_changed, Rect(0, 0, form_->Width(), form_->Height()));
  EXPECT_EQ(b->wrong, 0) << "the frame shown is not the window as it stands, first at " << b->first;
}

}  // namespace
