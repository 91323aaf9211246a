// The picture button, driven through the layer's real input path: scripted
// pointer and keys on the headless backend, delivered by the message loop,
// so capture, leave and the layer's own click detection take part.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/PictBtn.h"
#include "toolkit/Forms.h"
#include "toolkit/StdCtrls.h"
#include "backends/headless/HeadlessBackend.h"

namespace {

// TColor keeps red in the low byte, so 0x0000C0 is a red and 0xC00000 a blue. These seven colours
// differ from one another and from clWhite, the face of a blank button, so one pixel read tells
// which picture, frame or background was drawn. Keep them distinct when adding more.
constexpr TColor kKey = clYellow;        // key colour of the test pictures
constexpr TColor kNormal = 0x0000C0;     // frame 0 of an up picture
constexpr TColor kHoverFace = 0x00C000;  // frame 1
constexpr TColor kGreyFace = 0x808080;   // frame 2
constexpr TColor kDownFace = 0xC00000;   // every frame of a down picture
constexpr TColor kFormColor = 0x402010;
constexpr TColor kPanelColor = 0x104020;
const TColor kFaces[3] = {kNormal, kHoverFace, kGreyFace};

// Frames of w x h side by side, frame i filled with faces[i], with the key
// colour in a 4 x 4 block at each frame's top-left corner.
std::unique_ptr<TBitmap> Picture(int w, int h, const std::vector<TColor>& faces, TColor key = kKey) {
  // With w = 40 and two faces the bitmap is 80 wide, frame 1 starts at column 40 and its key block
  // covers columns 40 to 43. Callers may pass the result's get() straight to a setter: the
  // temporary lives to the end of that statement, and the button keeps a copy.
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(w * static_cast<int>(faces.size()), h);
  for (std::size_t f = 0; f < faces.size(); ++f) {
    const int x0 = static_cast<int>(f) * w;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) bmp->SetPixel(x0 + x, y, x < 4 && y < 4 ? key : faces[f]);
  }
  return bmp;
}

// The braces pick vector's iterator-range constructor, so this copies the first `frames` entries
// of kFaces. More than 3 would read past the array.
std::vector<TColor> UpFaces(int frames) { return {kFaces, kFaces + frames}; }

// pbOver and pbNotEnabled both have two frames; they differ in what the second one stands for.
int FramesOf(TPicts t) { return t == pbOne ? 1 : t == pbAll ? 3 : 2; }

class TestForm : public TForm {
 public:
  // The 240 x 160 area has to hold every point the tests read or move to, including those beyond a
  // button's edge: a button at (20, 30) with the pointer at its (85, 10) means window point (105,
  // 40).
  explicit TestForm(TComponent* owner) : TForm(owner) {
    SetBounds(0, 0, 240, 160);
    SetColor(kFormColor);
  }
};

// Test fixture that gives each test a fresh platform and form. A test scripts input on the
// backend, calls Run to deliver it and to repaint, and then compares the button's state, the
// pixels shown and the event log.
class PictBtnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<HeadlessBackend>();
    // The raw pointer is taken before the move, since InitPlatform receives the backend and the
    // unique_ptr is empty afterwards. The platform has to be up before the form is created.
    be = backend.get();
    InitPlatform(std::move(backend));
    Application->CreateForm(form);
  }
  // The backend and the form belong to the platform from SetUp on, so `be` and `form` must not be
  // used after this.
  void TearDown() override { ShutdownPlatform(); }

  // A button owned by `owner` (the form unless given) on `parent`, whose
  // events are written to the log.
  TPictBtn* NewButton(TWinControl* parent, int left, int top, TComponent* owner = nullptr,
                      const std::string& name = "") {
    // Owner and parent are separate on purpose: the parent decides where the button is drawn, the
    // owner which group it can belong to. Table tests delete their button at the end of a case so
    // that the next one can take its place.
    auto* b = new TPictBtn(owner ? owner : form);
    b->SetParent(parent);
    b->SetLeft(left);
    b->SetTop(top);
    // The tag is captured by value, as the handlers outlive this call. A button named "a" logs
    // "a.down"; an unnamed one logs plain "down".
    const std::string tag = name.empty() ? "" : name + ".";
    b->OnMouseDown = [this, tag](TObject*, TMouseButton, TShiftState, int, int) { Log(tag + "down"); };
    b->OnMouseUp = [this, tag](TObject*, TMouseButton, TShiftState, int, int) { Log(tag + "up"); };
    b->OnMouseMove = [this, tag](TObject*, TShiftState, int, int) { Log(tag + "move"); };
    b->OnClick = [this, tag](TObject*) { Log(tag + "click"); };
    return b;
  }

  // Gives a button up and down pictures of w x h frames.
  void GivePictures(TPictBtn* b, TPicts type, int w = 40, int h = 20) {
    // The strips are n frames wide, so pbAll with w = 40 gives 120 pixels and a button 40 wide.
    // Every down frame has the same colour, which makes a pressed button recognisable whatever
    // frame is drawn; up frames are told apart by kFaces.
    const int n = FramesOf(type);
    b->SetPictType(type);
    b->SetPictDown(Picture(w, h, std::vector<TColor>(n, kDownFace)).get());
    b->SetPictUp(Picture(w, h, UpFaces(n)).get());
  }

  // Entries are joined by single spaces with none in front, so a test can compare the whole
  // sequence with one string such as "move down click up".
  void Log(const std::string& what) { log += (log.empty() ? "" : " ") + what; }

  // Delivers everything scripted, letting the clock run to each event.
  void Run() {
    // The first call serves tests that script nothing and just need a pending repaint after a
    // property change. The loop then takes scripted events until none is left, handling the
    // messages of each before waiting for the next.
    Application->ProcessMessages();
    while (be->PendingEvents() > 0) {
      be->WaitEvent(60000);
      Application->ProcessMessages();
    }
  }

  // A pixel of the window as last shown, at a point of a control.
  TColor Shown(const TControl* c, int x, int y) const {
    // This reads the last frame shown, not the button's present state, so call Run after changing
    // a property and before reading a pixel.
    const TPoint o = c->WindowOrigin();
    return be->FramePixel(o.X + x, o.Y + y);
  }

  // Moves the scripted pointer to a point of a control.
  HeadlessBackend& MoveTo(const TControl* c, int x, int y) {
    // Nothing is delivered here; the move is queued until Run. The control's origin is read at
    // once, so place the button before scripting. The backend is returned so that Press and
    // Release can be chained on.
    const TPoint o = c->WindowOrigin();
    return be->Move(o.X + x, o.Y + y);
  }

  // Not owned; valid between SetUp and TearDown.
  HeadlessBackend* be = nullptr;
  TestForm* form = nullptr;
  std::string log;
};

// ------------------------------------------------------------ size

TEST_F(PictBtnTest, SizeFollowsThePicturesOrTheMinimum) {
  // Each case sets type and pictures first and a size last, to see which of them wins. With a
  // picture, the picture's height and one frame's width do; without one, the given size does, down
  // to a minimum of 20 x 10.
  struct Case {
    const char* name;
    TPicts type;
    int upW, upH;      // 0: no up picture
    int downW, downH;  // 0: no down picture
    int setW, setH;    // size given afterwards
    int wantW, wantH;
    TColor wantKey;
  };
  // The widths given are of the whole strip: 136 / 2 is 68, 90 / 3 is 30, and the odd 67 / 2
  // truncates to 33. The minimum holds for each side on its own, so 10 x 40 becomes 20 x 40. Where
  // both pictures exist, the up picture settles size and key colour.
  const Case cases[] = {
      {"no pictures, too small", pbOne, 0, 0, 0, 0, 10, 5, 20, 10, clWhite},
      {"no pictures, large", pbOne, 0, 0, 0, 0, 30, 40, 30, 40, clWhite},
      {"no pictures, one side small", pbOne, 0, 0, 0, 0, 10, 40, 20, 40, clWhite},
      {"two frames, disabled one", pbNotEnabled, 136, 33, 68, 33, 136, 33, 68, 33, 0x0000FF},
      {"odd width, hover frame", pbOver, 67, 14, 0, 0, 67, 14, 33, 14, 0x0000FF},
      {"three frames", pbAll, 90, 25, 0, 0, 90, 25, 30, 25, 0x0000FF},
      {"a new width goes back", pbOne, 33, 33, 33, 33, 100, 50, 33, 33, 0x0000FF},
      {"only a down picture", pbOne, 0, 0, 50, 25, 10, 10, 50, 25, 0x00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPictBtn* b = NewButton(form, 5, 5);
    b->SetPictType(c.type);
    // Up pictures have a red key corner, down pictures a green one.
    if (c.downW) b->SetPictDown(Picture(c.downW, c.downH, {kDownFace}, 0x00FF00).get());
    // The strip is made as one wide frame, so its single key corner is at the far left; the button
    // does the dividing by frame count.
    if (c.upW) b->SetPictUp(Picture(c.upW, c.upH, {kNormal}, 0x0000FF).get());
    b->SetBounds(5, 5, c.setW, c.setH);
    EXPECT_EQ(b->Width(), c.wantW);
    EXPECT_EQ(b->Height(), c.wantH);
    EXPECT_EQ(b->KeyColor(), c.wantKey);
    delete b;
  }
}

// The two pictures have different sizes and key corners, so width and key colour show which one
// the button is using at each step.
TEST_F(PictBtnTest, EmptyingThePicturesFallsBackToTheOtherOrToWhite) {
  TPictBtn* b = NewButton(form, 5, 5);
  b->SetPictDown(Picture(50, 25, {kDownFace}, 0x00FF00).get());
  b->SetPictUp(Picture(40, 20, {kNormal}, 0x0000FF).get());
  EXPECT_EQ(b->KeyColor(), 0x0000FFu);
  EXPECT_EQ(b->Width(), 40);

  // Null empties the picture. The down picture takes over at once: its green corner becomes the
  // key colour and its 50 x 25 the size.
  b->SetPictUp(nullptr);
  EXPECT_EQ(b->KeyColor(), 0x00FF00u);
  EXPECT_EQ(b->Width(), 50);
  EXPECT_EQ(b->Height(), 25);

  b->SetPictDown(nullptr);
  EXPECT_EQ(b->KeyColor(), clWhite);
  EXPECT_EQ(b->Width(), 50);  // a blank button keeps any size above the minimum
  EXPECT_EQ(b->Height(), 25);
}

TEST_F(PictBtnTest, WritingAPictureCopiesIt) {
  TPictBtn* b = NewButton(form, 5, 5);
  auto up = Picture(40, 20, {kNormal});
  b->SetPictUp(up.get());
  // The source is changed after the write, in a pixel and in its size. A button that kept the
  // caller's bitmap would now report kHoverFace, or a width of 10.
  up->SetPixel(20, 10, kHoverFace);
  up->SetSize(10, 10);
  EXPECT_NE(b->PictUp(), up.get());
  EXPECT_EQ(b->PictUp()->Width(), 40);
  EXPECT_EQ(b->PictUp()->Pixel(20, 10), kNormal);
  EXPECT_EQ(b->Width(), 40);
}

// ------------------------------------------------------------ frames

TEST_F(PictBtnTest, FrameFollowsTypeEnabledAndHover) {
  enum State { kIdle, kHovered, kDisabled };
  struct Case {
    TPicts type;
    State state;
    int frame;  // frame shown: offset = frame x Width
  };
  const Case cases[] = {
      {pbOne, kIdle, 0},        {pbOne, kHovered, 0},        {pbOne, kDisabled, 0},
      {pbOver, kIdle, 0},       {pbOver, kHovered, 1},       {pbOver, kDisabled, 0},
      {pbNotEnabled, kIdle, 0}, {pbNotEnabled, kHovered, 0}, {pbNotEnabled, kDisabled, 1},
      {pbAll, kIdle, 0},        {pbAll, kHovered, 1},        {pbAll, kDisabled, 2},
  };
  const char* stateNames[] = {"idle", "hovered", "disabled"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + ", " + stateNames[c.state]);
    log.clear();
    TPictBtn* b = NewButton(form, 20, 30);
    b->SetTransparency(true);
    GivePictures(b, c.type);
    if (c.state == kDisabled) b->SetEnabled(false);
    // The pointer comes over the body; a disabled button must not react.
    be->Move(5, 5);
    if (c.state != kIdle) MoveTo(b, 20, 10);
    Run();
    EXPECT_EQ(b->FrameOffset(), c.frame * b->Width());
    EXPECT_EQ(Shown(b, 20, 10), kFaces[c.frame]);
    EXPECT_EQ(Shown(b, 1, 1), kFormColor);  // see-through corner
    EXPECT_EQ(b->Hover(), c.state == kHovered);
    EXPECT_EQ(log, c.state == kHovered ? "move" : "");
    delete b;
  }
}

// Hover ends in two ways: the pointer reaches a key-colour pixel while still within the button's
// rectangle, or it leaves the rectangle altogether.
TEST_F(PictBtnTest, PointerLeavingClearsHoverAndTheHoverFrame) {
  TPictBtn* b = NewButton(form, 20, 30);
  b->SetTransparency(true);
  GivePictures(b, pbOver);

  MoveTo(b, 20, 10);
  Run();
  EXPECT_TRUE(b->Hover());
  EXPECT_EQ(Shown(b, 20, 10), kHoverFace);

  // Onto a see-through pixel of the button itself.
  MoveTo(b, 1, 1);
  Run();
  EXPECT_FALSE(b->Hover());
  EXPECT_EQ(Shown(b, 20, 10), kNormal);

  MoveTo(b, 20, 10);
  MoveTo(b, 100, 100);  // off the button, onto the form: the leave
  Run();
  EXPECT_FALSE(b->Hover());
  EXPECT_EQ(b->FrameOffset(), 0);
  EXPECT_EQ(Shown(b, 20, 10), kNormal);
  // The two entries are the moves onto the body. Neither the move to the see-through corner nor
  // the one onto the form raises an event on the button.
  EXPECT_EQ(log, "move move");
}

TEST_F(PictBtnTest, DisablingShowsTheDisabledFrameAndEnablingTheNormalOne) {
  TPictBtn* b = NewButton(form, 20, 30);
  // With frames 68 wide, point (30, 20) is column 30 of the strip while enabled and column 98
  // while disabled.
  GivePictures(b, pbNotEnabled, 68, 33);
  b->SetEnabled(false);
  Run();
  EXPECT_EQ(b->FrameOffset(), 68);
  // Columns 68 to 135 of the up picture.
  EXPECT_EQ(Shown(b, 30, 20), kHoverFace);
  b->SetEnabled(true);
  Run();
  EXPECT_EQ(b->FrameOffset(), 0);
  EXPECT_EQ(Shown(b, 30, 20), kNormal);
}

// ------------------------------------------------------------ painting

TEST_F(PictBtnTest, SeeThroughPixelsShowTheParentsColourOnlyWithTransparency) {
  struct Case {
    const char* name;
    bool pictures;
    bool transparency;
    TColor atCorner;  // at (1, 1): a key-colour pixel of the pictures
    TColor atBody;    // at (20, 10)
  };
  // A blank button falls back to white as its key colour: opaque it is a white rectangle,
  // transparent nothing of it shows. With pictures, transparency affects the key-colour corner and
  // leaves the body as it is.
  const Case cases[] = {
      {"pictures, transparent", true, true, kPanelColor, kNormal},
      {"pictures, opaque", true, false, kKey, kNormal},
      {"blank, transparent", false, true, kPanelColor, kPanelColor},
      {"blank, opaque", false, false, clWhite, clWhite},
  };
  // The panel's colour differs from the form's, so a corner filled from the form instead of the
  // direct parent would be noticed.
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 200, 100);
  panel->SetColor(kPanelColor);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPictBtn* b = NewButton(panel, 20, 30);
    b->SetTransparency(c.transparency);
    if (c.pictures) GivePictures(b, pbOne);
    Run();
    EXPECT_EQ(b->Color(), kPanelColor);  // follows the parent
    EXPECT_EQ(Shown(b, 1, 1), c.atCorner);
    EXPECT_EQ(Shown(b, 20, 10), c.atBody);
    delete b;
  }
}

// The key colour comes from the up picture even while the down picture is drawn. So the down
// picture's own corner colour is painted as it is, and its one yellow pixel at (30, 15) lets the
// form through.
TEST_F(PictBtnTest, DownPictureIsDrawnWithTheUpPicturesKeyColour) {
  TPictBtn* b = NewButton(form, 20, 30);
  b->SetTransparency(true);
  // The down picture has a top-left corner of its own colour and a pixel
  // in the up picture's key colour.
  auto down = Picture(40, 20, {kDownFace}, kHoverFace);
  down->SetPixel(30, 15, kKey);
  b->SetPictDown(down.get());
  b->SetPictUp(Picture(40, 20, {kNormal}).get());
  b->SetDown(true);
  Run();
  EXPECT_EQ(Shown(b, 1, 1), kHoverFace);
  EXPECT_EQ(Shown(b, 30, 15), kFormColor);
  EXPECT_EQ(Shown(b, 20, 10), kDownFace);
}

// A button with a single picture uses it for both states; with two, Down chooses. The pressed
// state is set by SetDown, so no pointer input is involved.
TEST_F(PictBtnTest, EitherPictureServesForBothStates) {
  struct Case {
    const char* name;
    bool up, down;
    bool pressed;
    TColor want;
  };
  const Case cases[] = {
      {"up only, pressed", true, false, true, kNormal},
      {"down only, released", false, true, false, kDownFace},
      {"both, pressed", true, true, true, kDownFace},
      {"both, released", true, true, false, kNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPictBtn* b = NewButton(form, 20, 30);
    if (c.down) b->SetPictDown(Picture(40, 20, {kDownFace}).get());
    if (c.up) b->SetPictUp(Picture(40, 20, {kNormal}).get());
    b->SetDown(c.pressed);
    Run();
    EXPECT_EQ(Shown(b, 20, 10), c.want);
    delete b;
  }
}

TEST_F(PictBtnTest, PressAndReleaseArePaintedBeforeTheirEvents) {
  TPictBtn* b = NewButton(form, 20, 30);
  b->SetTransparency(true);
  GivePictures(b, pbOne);
  std::vector<std::pair<std::string, TColor>> seen;
  b->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { seen.emplace_back("down", Shown(b, 20, 10)); };
  b->OnClick = [&](TObject*) { seen.emplace_back("click", Shown(b, 20, 10)); };
  b->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { seen.emplace_back("up", Shown(b, 20, 10)); };
  MoveTo(b, 20, 10).Press().Release();
  Run();
  const std::vector<std::pair<std::string, TColor>> want = {{"down", kDownFace}, {"click", kNormal}, {"up", kNormal}};
  EXPECT_EQ(seen, want);
}

// ------------------------------------------------------------ mouse

// Kinds of button for the table below.
struct ButtonKind {
  // The defaults describe a push button with a one-frame picture and a see-through corner. The
  // kinds in the test change one or two of these fields.
  bool pictures = true;
  bool transparency = true;
  TPicts type = pbOne;
  bool snap = false;
  std::uint8_t group = 0;
  bool allowUp = false;
  bool startDown = false;
};

// One step of pointer input at a point of the button (40 x 20 frames, the
// key colour in the 4 x 4 corner block).
struct Step {
  // The coordinates matter for Move alone; presses and releases happen wherever the last move left
  // the pointer. Points may lie outside the button.
  enum Kind { Move, Press, Release, RightPress, RightRelease, Pause } kind;
  int x = 0, y = 0;
};
Step M(int x, int y) { return {Step::Move, x, y}; }
const Step P{Step::Press}, R{Step::Release}, RP{Step::RightPress}, RR{Step::RightRelease}, W{Step::Pause};

TEST_F(PictBtnTest, PointerScenarios) {
  ButtonKind push;
  ButtonKind opaque;
  opaque.transparency = false;
  ButtonKind blank;
  blank.pictures = false;
  ButtonKind over;
  over.type = pbOver;
  ButtonKind latch;
  latch.snap = true;
  ButtonKind latchedDown = latch;
  latchedDown.startDown = true;
  ButtonKind grouped;
  grouped.group = 1;
  ButtonKind groupedUp = grouped;
  groupedUp.allowUp = true;

  struct Case {
    const char* name;
    ButtonKind setup;
    std::vector<Step> steps;
    const char* events;
    bool down;   // Down at the end, and the down picture shown
    bool hover;  // Hover at the end
  };
  const Case cases[] = {
      {"click on an opaque point", push, {M(20, 10), P, R}, "move down click up", false, true},
      {"press on a see-through pixel", push, {M(1, 1), P, R}, "", false, false},
      {"press on a see-through pixel, release on the body", push, {M(1, 1), P, M(20, 10), R}, "move", false, true},
      {"the same pixel without transparency", opaque, {M(1, 1), P, R}, "move down click up", false, true},
      {"release below the button", push, {M(20, 10), P, M(20, 30), R}, "move down up", false, false},
      {"back onto it before the release",
       push,
       {M(20, 10), P, M(20, 30), M(20, 10), R},
       "move down move click up",
       false,
       true},
      {"release on a see-through pixel stays down", push, {M(20, 10), P, M(1, 1), R}, "move down", true, false},
      {"the next click after that draws it up",
       push,
       {M(20, 10), P, M(1, 1), R, M(20, 10), P, R},
       "move down move down click up",
       false,
       true},
      {"release on a see-through pixel of the next frame", over, {M(20, 10), P, M(41, 1), R}, "move down", true, false},
      {"release beyond the whole picture", over, {M(20, 10), P, M(85, 10), R}, "move down up", false, false},
      {"one pixel below still hovers", push, {M(20, 10), P, M(20, 20), R}, "move down move click up", false, false},
      {"two pixels below does not", push, {M(20, 10), P, M(20, 21), R}, "move down up", false, false},
      {"one pixel right of a one-frame button still hovers",
       push,
       {M(20, 10), P, M(40, 10), R},
       "move down move click up",
       false,
       false},
      {"a double click gives two clicks",
       push,
       {M(20, 10), P, R, W, P, R},
       "move down click up down click up",
       false,
       true},
      {"right click with pictures", push, {M(20, 10), RP, RR}, "move", false, true},
      {"right click without pictures", blank, {M(20, 10), RP, RR}, "move down click up", false, true},
      {"blank: every point presses", blank, {M(1, 1), P, R}, "move down click up", false, true},
      {"latching: the first click leaves it down", latch, {M(20, 10), P, R}, "move down click up", true, true},
      {"latching: the second draws it up",
       latch,
       {M(20, 10), P, R, W, P, R},
       "move down click up down click up",
       false,
       true},
      {"latching: a release away is not taken", latch, {M(20, 10), P, M(20, 40), R}, "move down", true, false},
      {"latching set down: one click keeps it down", latchedDown, {M(20, 10), P, R}, "move down click up", true, true},
      {"latching set down: two clicks draw it up",
       latchedDown,
       {M(20, 10), P, R, W, P, R},
       "move down click up down click up",
       false,
       true},
      {"grouped: only the press is heard", grouped, {M(20, 10), P, R, W, P, R}, "move down down", true, true},
      {"grouped with AllowUp: one click latches", groupedUp, {M(20, 10), P, R}, "move down click up", true, true},
      {"grouped with AllowUp: two clicks draw it up",
       groupedUp,
       {M(20, 10), P, R, W, P, R},
       "move down click up down click up",
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPictBtn* b = NewButton(form, 20, 30);
    b->SetTransparency(c.setup.transparency);
    if (c.setup.pictures) GivePictures(b, c.setup.type);
    b->SetSnap(c.setup.snap);
    b->SetGroup(c.setup.group);
    b->SetAllowUp(c.setup.allowUp);
    b->SetDown(c.setup.startDown);
    be->Move(5, 5);
    Run();
    log.clear();
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Move: MoveTo(b, s.x, s.y); break;
        case Step::Press: be->Press(); break;
        case Step::Release: be->Release(); break;
        case Step::RightPress: be->Press(mbRight); break;
        case Step::RightRelease: be->Release(mbRight); break;
        case Step::Pause: be->Wait(50); break;
      }
    }
    Run();
    EXPECT_EQ(log, c.events);
    EXPECT_EQ(b->Down(), c.down);
    EXPECT_EQ(b->Hover(), c.hover);
    if (c.setup.pictures) { EXPECT_EQ(Shown(b, 20, 10) == kDownFace, c.down); }
    // Move the pointer away before the next button takes this place.
    be->Move(5, 5);
    Run();
    delete b;
  }
}

// A click counts if the button is hovered, and hover is set by a move. A button shown under a
// pointer that rests there has had no move: it goes down and up, but raises no click.
TEST_F(PictBtnTest, ButtonThatAppearsUnderARestingPointerGivesNoClick) {
  TPictBtn* b = NewButton(form, 20, 30);
  b->SetTransparency(true);
  GivePictures(b, pbOne);
  b->Hide();
  MoveTo(b, 20, 10);
  Run();
  b->Show();
  be->Press();
  Run();
  EXPECT_TRUE(b->Down());
  EXPECT_EQ(Shown(b, 20, 10), kDownFace);
  be->Release();
  Run();
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(Shown(b, 20, 10), kNormal);
  EXPECT_EQ(log, "down up");

  // The first move makes it hover, and the next click counts.
  log.clear();
  // The point is one pixel off the resting place, so that there is a real move to deliver.
  MoveTo(b, 21, 10).Press().Release();
  Run();
  EXPECT_EQ(log, "move down click up");
}

TEST_F(PictBtnTest, DisabledButtonIgnoresThePointer) {
  TPictBtn* b = NewButton(form, 20, 30);
  GivePictures(b, pbAll);
  b->SetEnabled(false);
  // A full click and a further move are scripted together. A disabled button must let them pass
  // without an event, without hover and without going down, and keep showing frame 2.
  MoveTo(b, 20, 10).Press().Release();
  MoveTo(b, 22, 12);
  Run();
  EXPECT_EQ(log, "");
  EXPECT_FALSE(b->Hover());
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(b->FrameOffset(), 2 * b->Width());
  EXPECT_EQ(Shown(b, 20, 10), kGreyFace);
}

TEST_F(PictBtnTest, DisablingInTheClickHandlerLeavesTheGreyFrame) {
  // As the start button does: its handler disables it at once.
  TPictBtn* b = NewButton(form, 20, 30);
  b->SetTransparency(true);
  GivePictures(b, pbNotEnabled);
  // The button is disabled in the middle of handling a release. The up event still follows the
  // click and the button ends up drawn up; the move scripted after it raises nothing, as the
  // button is disabled by then.
  b->OnClick = [&](TObject*) {
    Log("click");
    b->SetEnabled(false);
  };
  MoveTo(b, 20, 10).Press().Release();
  MoveTo(b, 21, 10);
  Run();
  EXPECT_EQ(log, "move down click up");
  EXPECT_FALSE(b->Down());
  EXPECT_EQ(Shown(b, 20, 10), kHoverFace);  // frame 1 of pbNotEnabled: the grey face
}

// ------------------------------------------------------------ groups

TEST_F(PictBtnTest, GroupIsFormedThroughTheOwnerAcrossPanels) {
  auto* panel1 = new TPanel(form);
  panel1->SetParent(form);
  panel1->SetBounds(0, 0, 120, 160);
  auto* panel2 = new TPanel(form);
  panel2->SetParent(form);
  panel2->SetBounds(120, 0, 120, 160);
  TPictBtn* a = NewButton(panel1, 10, 10, form, "a");
  TPictBtn* b = NewButton(panel2, 10, 10, form, "b");
  TPictBtn* c = NewButton(panel1, 10, 60, form, "c");
  // Same number, other owner: not a member.
  TPictBtn* d = NewButton(panel2, 10, 60, panel1, "d");
  for (TPictBtn* x : {a, b, c, d}) {
    GivePictures(x, pbOne);
    // SetGroup alone is enough to make a button latch, as the next check shows.
    x->SetGroup(x == c ? 2 : 1);
    EXPECT_TRUE(x->Snap());
  }
  // Gives the state of the four buttons as one string with a dash for each that is up, so "a-c-"
  // means a and c are down.
  auto downs = [&] {
    return std::string() + (a->Down() ? "a" : "-") + (b->Down() ? "b" : "-") + (c->Down() ? "c" : "-") +
           (d->Down() ? "d" : "-");
  };
  auto click = [&](TPictBtn* x) {
    MoveTo(x, 20, 10).Press().Release();
    Run();
  };

  click(a);
  EXPECT_EQ(downs(), "a---");
  click(c);
  EXPECT_EQ(downs(), "a-c-");
  // Pressing b releases a, its fellow member, and leaves c alone. Pressing d afterwards releases
  // nobody.
  click(b);
  EXPECT_EQ(downs(), "-bc-");
  EXPECT_EQ(Shown(a, 20, 10), kNormal);
  EXPECT_EQ(Shown(b, 20, 10), kDownFace);
  click(d);
  EXPECT_EQ(downs(), "-bcd");
  // Without AllowUp a grouped button reports just its press. The release of a caused by b is
  // silent as well: there is no "a.up".
  EXPECT_EQ(log, "a.move a.down c.move c.down b.move b.down d.move d.down");

  // Writing Down walks the group too, and raises nothing.
  log.clear();
  a->SetDown(true);
  EXPECT_EQ(downs(), "a-cd");
  // Joining a group while down releases the new group's others.
  c->SetGroup(1);
  EXPECT_EQ(downs(), "--cd");
  EXPECT_EQ(log, "");

  // Leaving the group keeps the button latching.
  c->SetGroup(0);
  EXPECT_TRUE(c->Snap());
  EXPECT_TRUE(c->Down());
  // Switching latching off leaves the group and draws it up.
  d->SetSnap(false);
  EXPECT_EQ(d->Group(), 0);
  EXPECT_FALSE(d->Down());
  EXPECT_FALSE(d->NextDown());
  Run();
  EXPECT_EQ(Shown(d, 20, 10), kNormal);
}

TEST_F(PictBtnTest, ButtonWithoutOwnerHasNoGroupMembers) {
  TPictBtn* a = NewButton(form, 10, 10);
  a->SetGroup(3);
  a->SetDown(true);
  // Built on the stack, as there is no owner to delete it. With the same number as a, both stay
  // down: a null owner gives no list of components to search for members.
  TPictBtn lone(nullptr);
  lone.SetGroup(3);
  lone.SetDown(true);
  EXPECT_TRUE(a->Down());
  EXPECT_TRUE(lone.Down());
}

// ------------------------------------------------------------ caption

class PictBtnCaptionTest : public PictBtnTest {
 protected:
  // A blank, opaque button of the given size with a caption.
  TPictBtn* Captioned(const std::string& caption, int w = 68, int h = 33) {
    // Without pictures the button keeps the size given, provided it is at least 20 x 10, and its
    // face is plain white, which Ink relies on.
    TPictBtn* b = NewButton(form, 20, 30);
    b->SetBounds(20, 30, w, h);
    b->SetCaption(caption);
    return b;
  }
  // Measures with the button's own canvas and font. Expected positions are worked out from this,
  // so the tests don't depend on the widths of a particular font.
  TSize Extent(TPictBtn* b, const std::string& text) { return b->Canvas()->TextExtent(text); }

  // The points of a button that differ from its blank white face, with
  // their colours.
  std::set<std::pair<int, int>> Ink(TPictBtn* b, std::vector<TColor>* colours = nullptr) {
    // Reads the last frame shown, so call Run first. Colours are appended in scan order and the
    // vector is not cleared; a caller that uses it twice must empty it in between.
    std::set<std::pair<int, int>> ink;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) {
        const TColor p = Shown(b, x, y);
        if (p == clWhite) continue;
        ink.insert({x, y});
        if (colours) colours->push_back(p);
      }
    return ink;
  }
};

TEST_F(PictBtnCaptionTest, CaptionPlaceFromCaptionLeftAndTop) {
  TPictBtn* b = Captioned("Start");
  const TSize ext = Extent(b, "Start");
  // The cases below use -10 and -1 as places that are taken literally. That holds while the text
  // is wider than 10 and higher than 1, which these two lines make sure of.
  ASSERT_GE(ext.cx, 11);
  ASSERT_GE(ext.cy, 2);
  const int centreX = (68 - ext.cx) / 2;
  const int centreY = (33 - ext.cy) / 2;
  struct Case {
    int left, top;
    int wantX, wantY;
  };
  // A value below minus the text's extent would put the caption wholly outside, and stands for
  // "centred"; the default of -1000 is such a value. The rule applies to left and top separately,
  // and the limit itself, -ext.cx, is still taken as a position.
  const Case cases[] = {
      {-1000, -1000, centreX, centreY},
      {4, 2, 4, 2},
      {-10, -1, -10, -1},
      {-ext.cx, -ext.cy, -ext.cx, -ext.cy},          // the last place that is not centred
      {-ext.cx - 1, -ext.cy - 1, centreX, centreY},  // the first that is
      {100, 50, 100, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + ", " + std::to_string(c.top));
    b->SetCaptionLeft(c.left);
    b->SetCaptionTop(c.top);
    EXPECT_EQ(b->CaptionPos(), Point(c.wantX, c.wantY));
    // The rectangle has the button's full size, 68 x 33, moved to the caption's position; it is
    // not shrunk to the text.
    EXPECT_EQ(b->CaptionRect(), Rect(c.wantX, c.wantY, c.wantX + 68, c.wantY + 33));
  }
}

TEST_F(PictBtnCaptionTest, CentringACaptionWiderThanTheButtonTruncatesTowardZero) {
  TPictBtn* probe = Captioned("Startknopf der Runde");
  const TSize ext = Extent(probe, "Startknopf der Runde");
  delete probe;
  // Seven pixels too narrow: -7 / 2 is -3, not -4.
  ASSERT_GE(ext.cx - 7, 20);
  TPictBtn* b = Captioned("Startknopf der Runde", ext.cx - 7, 40);
  EXPECT_EQ(b->CaptionPos().X, -3);
}

TEST_F(PictBtnCaptionTest, AmpersandMarksTheAcceleratorAndIsNotMeasured) {
  struct Case {
    const char* caption;
    bool accel;
    const char* wantCaption;
    int wantFp;
    const char* measured;
    unsigned wantFlags;
  };
  // The position counts characters from 1, so "Ü&ber" gives 2. Only the first ampersand is left
  // out of the measured text; the later pair stays in. A lone "&" gets a space appended as the
  // character it marks. With the accelerator off the ampersand is ordinary text, hence
  // DT_NOPREFIX.
  const Case cases[] = {
      {"&Start", true, "&Start", 1, "Start", DT_SINGLELINE},
      {"&Start", false, "&Start", 1, "&Start", DT_SINGLELINE | DT_NOPREFIX},
      {"St&art", true, "St&art", 3, "Start", DT_SINGLELINE},
      {"Ü&ber && mehr", true, "Ü&ber && mehr", 2, "Über && mehr", DT_SINGLELINE},
      {"Start", true, "Start", 0, "Start", DT_SINGLELINE},
      {"&", true, "& ", 1, " ", DT_SINGLELINE},
      {"&", false, "&", 1, "&", DT_SINGLELINE | DT_NOPREFIX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption) + (c.accel ? " with" : " without") + " accelerator");
    TPictBtn* b = Captioned("");
    // Set before the caption, because the flag starts out true: a caption of "&" written first
    // would be turned into "& " before the flag is switched off.
    b->SetShowAccelChar(c.accel);
    b->SetCaption(c.caption);
    EXPECT_EQ(b->Caption(), c.wantCaption);
    EXPECT_EQ(b->AccelPos(), c.wantFp);
    EXPECT_EQ(b->TextFlags(), c.wantFlags);
    const TSize ext = Extent(b, c.measured);
    EXPECT_EQ(b->CaptionPos(), Point((68 - ext.cx) / 2, (33 - ext.cy) / 2));
    delete b;
  }
}

TEST_F(PictBtnCaptionTest, SwitchingTheAcceleratorOnAgainLaysTheCaptionOut) {
  TPictBtn* b = Captioned("&Start");
  // The caption is centred, so a wider text starts further left. That is why the position must get
  // smaller while the ampersand is measured too.
  const int withAccel = b->CaptionPos().X;
  b->SetShowAccelChar(false);
  EXPECT_LT(b->CaptionPos().X, withAccel);  // "&Start" is the wider text
  b->SetShowAccelChar(true);
  EXPECT_EQ(b->CaptionPos().X, withAccel);
}

TEST_F(PictBtnCaptionTest, AcceleratorClicksWithoutPressing) {
  struct Case {
    const char* name;
    const char* caption;
    bool accel = true;
    bool enabled = true;
    bool visible = true;
    const char* typed;
    bool clicks;
  };
  // The letter after the ampersand is matched without regard to case, umlauts included, wherever
  // it stands in the word. An ampersand with nothing after it offers no letter. Disabled and
  // hidden buttons ignore the key.
  const Case cases[] = {
      {"lower case", "&Start", true, true, true, "s", true},
      {"upper case", "&Start", true, true, true, "S", true},
      {"another letter", "&Start", true, true, true, "t", false},
      {"the ampersand is drawn", "&Start", false, true, true, "s", false},
      {"umlaut by the locale's rules", "&übel", true, true, true, "Ü", true},
      {"umlaut typed small", "&Übel", true, true, true, "ü", true},
      {"inside the word", "Sta&rt", true, true, true, "R", true},
      {"no ampersand", "Start", true, true, true, "s", false},
      {"ampersand at the end", "Start&", true, true, true, "s", false},
      {"disabled", "&Start", true, false, true, "s", false},
      {"hidden: cannot take the focus", "&Start", true, true, false, "s", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    // Focus is part of what each case checks, so none may be left over from the case before.
    form->SetActiveControl(nullptr);
    TPictBtn* b = Captioned("");
    b->SetShowAccelChar(c.accel);
    b->SetCaption(c.caption);
    b->SetEnabled(c.enabled);
    b->SetVisible(c.visible);
    Run();
    be->Type(c.typed);
    Run();
    EXPECT_EQ(log, c.clicks ? "click" : "");  // no press, no release
    EXPECT_EQ(b->Focused(), c.clicks);
    EXPECT_FALSE(b->Down());
    EXPECT_TRUE(be->Messages().empty());  // a failed focus is not reported
    delete b;
  }
}

TEST_F(PictBtnCaptionTest, CaptionMovesWhenDownAndGreysWhenDisabled) {
  TPictBtn* b = Captioned("&Start");
  // Pure colours are chosen because smoothed glyph edges are blended with the white face. Between
  // red and white the red part stays 255, so the checks hold for edge pixels too; blue and green
  // below work the same way.
  b->Font()->SetColor(clRed);
  b->Font()->SetHeight(16);
  b->SetDisabledFont(0xFF0000);  // blue
  Run();
  std::vector<TColor> upColours;
  const auto up = Ink(b, &upColours);
  // With no ink at all the comparisons of point sets further down would pass without proving
  // anything.
  ASSERT_FALSE(up.empty());
  for (TColor p : upColours) EXPECT_EQ(GetRValue(p), 255) << std::hex << p;

  // Down: the same ink one pixel right and down.
  b->SetDown(true);
  Run();
  std::set<std::pair<int, int>> shifted;
  for (auto [x, y] : up) shifted.insert({x + 1, y + 1});
  EXPECT_EQ(Ink(b), shifted);

  // Without CaptionMove it stays.
  b->SetCaptionMove(false);
  // The test asks for the repaint itself, so it doesn't depend on SetCaptionMove doing so.
  b->Invalidate();
  Run();
  EXPECT_EQ(Ink(b), up);

  // Disabled: no move, in the disabled colour.
  b->SetCaptionMove(true);
  // Down was set earlier and the test has not taken it back, yet the ink must return to the
  // unshifted place: disabled overrides the move.
  b->SetEnabled(false);
  Run();
  std::vector<TColor> greyColours;
  EXPECT_EQ(Ink(b, &greyColours), up);
  for (TColor p : greyColours) EXPECT_EQ(GetBValue(p), 255) << std::hex << p;

  // A new disabled colour shows at once while disabled.
  b->SetDisabledFont(0x00FF00);
  Run();
  greyColours.clear();
  Ink(b, &greyColours);
  for (TColor p : greyColours) EXPECT_EQ(GetGValue(p), 255) << std::hex << p;
}

TEST_F(PictBtnCaptionTest, FontChangeLaysTheCaptionOutAgain) {
  TPictBtn* b = Captioned("Start");
  const TPoint small = b->CaptionPos();
  b->Font()->SetHeight(26);
  EXPECT_EQ(b->Canvas()->Font.Height(), 26);
  const TSize ext = Extent(b, "Start");
  EXPECT_EQ(b->CaptionPos(), Point((68 - ext.cx) / 2, (33 - ext.cy) / 2));
  // Guards against a font change that happens to leave the position as it was, which would make
  // the check above meaningless.
  EXPECT_NE(b->CaptionPos(), small);
}

TEST_F(PictBtnCaptionTest, ButtonTakesItsParentsFont) {
  // The form's font is set before the button exists, so the button has to pick it up when it is
  // given its parent.
  form->Font()->SetHeight(24);
  TPictBtn* b = Captioned("Start");
  EXPECT_EQ(b->Canvas()->Font.Height(), 24);
}

// ------------------------------------------------------------ lifecycle

TEST_F(PictBtnTest, NewButtonIsAnOpaqueBlankPushButton) {
  // A local without a parent: it is destroyed before TearDown takes the form away, and is never
  // painted.
  TPictBtn b(form);
  EXPECT_EQ(b.ControlStyle(), csCaptureMouse | csClickEvents | csOpaque);
  EXPECT_EQ(b.Width(), 70);
  EXPECT_EQ(b.Height(), 20);
  // The cast gives both sides the same signedness for the comparison.
  EXPECT_EQ(b.TextFlags(), unsigned(DT_SINGLELINE));
  EXPECT_EQ(b.CaptionLeft(), -1000);
  EXPECT_EQ(b.CaptionTop(), -1000);
  EXPECT_TRUE(b.ShowAccelChar());
  EXPECT_FALSE(b.Transparency());
  EXPECT_EQ(b.PictType(), pbOne);
  EXPECT_EQ(b.FrameCount(), 1);
  EXPECT_EQ(b.DisabledFont(), clGray);
  EXPECT_TRUE(b.CaptionMove());
  EXPECT_FALSE(b.AllowUp());
  EXPECT_FALSE(b.Down());
  EXPECT_FALSE(b.Snap());
  EXPECT_EQ(b.Group(), 0);
  EXPECT_EQ(b.KeyColor(), clWhite);
  EXPECT_TRUE(b.PictUp()->Empty());
  EXPECT_TRUE(b.PictDown()->Empty());
  // Nothing laid out yet.
  EXPECT_EQ(b.CaptionRect(), TRect{});
  EXPECT_EQ(b.CaptionPos(), Point(0, 0));

  // Transparency is tied to csOpaque in the control style and has to bring it back when switched
  // off.
  b.SetTransparency(true);
  EXPECT_EQ(b.ControlStyle(), csCaptureMouse | csClickEvents);
  b.SetTransparency(false);
  EXPECT_EQ(b.ControlStyle(), csCaptureMouse | csClickEvents | csOpaque);
}

TEST_F(PictBtnTest, ReadingALayoutEndsAtThePictureSizeAndGroupTurnsSnapOn) {
  auto up = Picture(68, 33, UpFaces(2));
  auto down = Picture(68, 33, {kDownFace});
  TPictBtn* b = new TPictBtn(form);
  // Stands in for reading a form layout: loading is switched on before the first property is set,
  // and Loaded ends it. Bounds, caption and font given in between take effect together at the end.
  b->SetLoading();
  b->SetParent(form);
  b->SetBounds(20, 30, 100, 50);
  b->SetCaption("&Go");
  b->Font()->SetHeight(22);  // ignored until the layout is read
  // The stored record only points to the pictures, so `up` and `down` must live until it has been
  // read.
  TPictBtnStored stored;
  stored.Transparency = true;
  stored.PictType = pbNotEnabled;
  stored.PictDown = down.get();
  stored.PictUp = up.get();
  stored.Snap = false;
  stored.Group = 4;
  b->ReadStored(stored);
  EXPECT_NE(b->Canvas()->Font.Height(), 22);
  b->Loaded();
  EXPECT_FALSE(b->Loading());
  EXPECT_EQ(b->Canvas()->Font.Height(), 22);
  // The strip is 136 wide with two frames, so one frame is 68 x 33, and that wins over the 100 x
  // 50 set while loading.
  EXPECT_EQ(b->Width(), 68);
  EXPECT_EQ(b->Height(), 33);
  // Stored as false, but group 4 turns it on: the group has to be applied after Snap.
  EXPECT_TRUE(b->Snap());
  EXPECT_EQ(b->Group(), 4);
  EXPECT_EQ(b->AccelPos(), 1);
  const TSize ext = b->Canvas()->TextExtent("Go");
  EXPECT_EQ(b->CaptionPos(), Point((68 - ext.cx) / 2, (33 - ext.cy) / 2));
  Run();
  EXPECT_EQ(Shown(b, 2, 30), kNormal);  // clear of the caption
  EXPECT_EQ(Shown(b, 1, 1), kFormColor);
}

}  // namespace
