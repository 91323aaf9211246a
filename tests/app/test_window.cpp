// The main window as form creation leaves it, and its window-level
// handlers, in the headless backend.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/Unit1.h"
#include "toolkit/Resources.h"
#include "backends/headless/HeadlessBackend.h"
#include "tests/app/WindowFixture.h"

using namespace Unit1;

namespace {

TEST_F(WindowFixture, ComponentsStandWhereFormCreationPutsThem) {
  struct Place {
    const char* name;
    int left, top, width, height;
  };
  // Width or height -1: not checked here. A few labels come out a pixel or
  // three wider than the old fonts made them ("  Am Zug?", "FALSCH", the
  // version line); nothing is placed from their widths.
  const Place places[] = {
      {"aus", 447, 20, 33, 33},      {"mini", 412, 20, 33, 33},      {"liste", 377, 20, 33, 33},
      {"werk", 342, 20, 33, 33},     {"strt", 272, 20, 68, 33},      {"no", 447, 20, 33, 33},
      {"quorl", 50, 70, 270, 268},   {"dunkel", 50, 70, 270, 268},   {"gruen", 69, 86, -1, -1},
      {"rot", 190, 87, -1, -1},      {"gelb", 68, 208, -1, -1},      {"blau", 190, 208, -1, -1},
      {"braun", 149, 165, 76, 77},   {"kreis", 148, 164, 78, 79},    {"Label1", 20, 15, -1, 37},
      {"Label2", 22, 17, -1, 37},    {"level", 22, 55, -1, 24},      {"lautsp", 350, 145, -1, -1},
      {"Label3", 388, 152, -1, 19},  {"hnd", 350, 187, -1, -1},      {"fuenf", 350, 230, -1, -1},
      {"uhr", 350, 273, -1, -1},     {"neu", 350, 316, -1, -1},      {"Label6", 388, 280, -1, 19},
      {"Label16", 388, 323, -1, 19}, {"LabelC", 340, 70, -1, 29},    {"Label11", 354, 110, 60, 19},
      {"pu", 419, 110, -1, 19},      {"Panel1", 0, 0, 500, 388},     {"Panel2", 0, 0, 500, 388},
      {"Panel3", 75, 50, 350, 330},  {"ok", 216, 313, 68, 33},       {"Image1", 0, 0, 500, 388},
      {"Image2", 0, 0, 500, 388},    {"Image3", 0, 0, 350, 330},     {"schlaut", 180, 95, 43, 33},
      {"schhund", 180, 138, 43, 33}, {"schfarb", 180, 181, 43, 33},  {"schschn", 180, 224, 43, 33},
      {"schneu", 180, 267, 43, 33},  {"Label7", 372, 20, 106, 29},   {"Label8", 370, 18, 106, 29},
      {"Label9", 165, 50, 169, 19},  {"Label15", 104, 307, 291, 18}, {"Label10", 20, 353, -1, 16},
      {"pfl", 185, 73, 13, 14},      {"Label13", 351, 20, 127, 29},  {"Label14", 349, 18, 127, 29},
      {"leider", 115, 118, 146, 46}, {"falsch", 107, 245, -1, 46},   {"achtung", 87, 177, 198, 46},
      {"acht2", 89, 179, 198, 46},   {"gew", 67, 170, 242, 46},      {"gew2", 95, 219, 179, 19},
      {"Label12", 77, 58, 196, 87},  {"ja", 97, 200, 68, 33},        {"nein", 185, 200, 68, 33},
      {"nam", 209, 50, -1, 22},      {"Edit1", 207, 12, 162, 23},    {"ok2", 116, 368, 68, 33},
      {"loesch", 293, 377, 102, 33}, {"c10", 137, 272, 20, 18},      {"c1", 142, 92, 10, 18},
      {"b1", 167, 92, -1, 18},       {"b10", 167, 272, -1, 18},      {"c5", 142, 172, 10, 18},
  };
  EXPECT_EQ(FormQuorl->ClientWidth(), 500);
  EXPECT_EQ(FormQuorl->ClientHeight(), 388);
  for (const Place& p : places) {
    auto* c = dynamic_cast<TControl*>(FormQuorl->FindComponent(p.name));
    ASSERT_NE(c, nullptr) << p.name;
    EXPECT_EQ(c->Left(), p.left) << p.name;
    EXPECT_EQ(c->Top(), p.top) << p.name;
    if (p.width >= 0) { EXPECT_EQ(c->Width(), p.width) << p.name; }
    if (p.height >= 0) { EXPECT_EQ(c->Height(), p.height) << p.name; }
  }
  for (int i = 1; i <= 10; ++i) {
    auto* b = static_cast<TControl*>(FormQuorl->FindComponent("b" + std::to_string(i)));
    EXPECT_EQ(b->Top(), 92 + 20 * (i - 1));
  }
  EXPECT_EQ(FormQuorl->ComponentCount(), 85);
  EXPECT_EQ(zieltext, "091");
  EXPECT_EQ(randfarbe, 0x0066FFu);
}

// Centred here means on a screen of 1024 by 768, which puts the window at (262, 190). Its caption
// is separate from the application's title, which the fixture sets only after the window has
// started.
TEST_F(WindowFixture, TheWindowIsBorderlessCentredAndCaptioned) {
  EXPECT_EQ(backend->Caption(), "Lurben");
  EXPECT_EQ(Application->Title(), "QuorlX");
  EXPECT_TRUE(backend->Shown());
  EXPECT_EQ(backend->WindowPosition(), (TPoint{(1024 - 500) / 2, (768 - 388) / 2}));
  EXPECT_EQ(backend->FrameWidth(), 500);
  EXPECT_EQ(backend->FrameHeight(), 388);
  EXPECT_EQ(backend->IconCount(), 3u);
}

TEST_F(WindowFixture, FramesOfTheBackgroundAndThePanels) {
  const TColor light = 0x4892AC, shadow = 0x08526A;
  struct Px {
    TImage* img;
    int x, y;
    TColor c;
  };
  const Px px[] = {
      {FormQuorl->hig, 0, 0, light},         {FormQuorl->hig, 499, 0, shadow},      {FormQuorl->hig, 0, 387, shadow},
      {FormQuorl->hig, 499, 387, shadow},    {FormQuorl->hig, 5, 5, shadow},        {FormQuorl->hig, 494, 5, light},
      {FormQuorl->hig, 4, 200, light},       {FormQuorl->hig, 9, 200, shadow},      {FormQuorl->hig, 490, 200, light},
      {FormQuorl->hig, 495, 200, shadow},    {FormQuorl->Image1, 0, 0, light},      {FormQuorl->Image1, 5, 100, light},
      {FormQuorl->Image1, 494, 100, shadow}, {FormQuorl->Image2, 250, 382, shadow}, {FormQuorl->Image2, 250, 5, light},
  };
  for (const Px& p : px) EXPECT_EQ(p.img->Picture()->Pixel(p.x, p.y), p.c) << p.img->Name() << " " << p.x << "," << p.y;
}

// Every pixel inside the frames is the texture, tiled from (0, 0).
void ExpectTiled(TImage* img, const char* texture, const TRect& inside, const std::vector<TRect>& skip) {
  TBitmap t;
  t.LoadFromResourceName(texture);
  // A failed assertion leaves only this helper, not the test that called it, so the remaining
  // images are still compared.
  ASSERT_FALSE(t.Empty()) << texture;
  int wrong = 0;
  // Right and Bottom are exclusive, here as in the skipped rectangles: an inside that ends at 490
  // is compared up to x 489.
  for (int y = inside.Top; y < inside.Bottom; ++y)
    for (int x = inside.Left; x < inside.Right; ++x) {
      bool skipped = false;
      for (const TRect& s : skip) skipped = skipped || PtInRect(s, {x, y});
      // The remainder maps a point back into the first tile. Mismatches are only counted, so a
      // wrong texture gives one failure with a number instead of one failure for each pixel.
      if (!skipped && img->Picture()->Pixel(x, y) != t.Pixel(x % t.Width(), y % t.Height())) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << img->Name();
}

TEST_F(WindowFixture, TexturesReachEveryEdge) {
  // The insets are the frame widths: 10 pixels on each side of the background (500 - 10 = 490, 388
  // - 10 = 378) and 6 on the panels. Mind the names: the component hig carries the texture "zll",
  // while the texture "hig" belongs to Image2.
  ExpectTiled(FormQuorl->hig, "zll", Rect(10, 10, 490, 378), {});
  ExpectTiled(FormQuorl->Image1, "ltp", Rect(6, 6, 494, 382), {Rect(160, 93, 167, 303)});
  // The part left out is the list field with its outline, whose pixels the next test checks.
  ExpectTiled(FormQuorl->Image2, "hig", Rect(6, 6, 494, 382), {Rect(118, 81, 382, 300)});
  // The question panel is a clean cut-out of the best list's texture.
  TBitmap hig;
  // The question panel stands at (75, 50) over the list, so its pixel (x, y) must continue the
  // list's tiling at (x + 75, y + 50), with tiles of 80 by 80. Its pixel (5, 30), for example,
  // shows the tile's (0, 0). No frame is left out, since the panel has none.
  hig.LoadFromResourceName("HIG");
  int wrong = 0;
  for (int y = 0; y < 330; ++y)
    for (int x = 0; x < 350; ++x)
      if (FormQuorl->Image3->Picture()->Pixel(x, y) != hig.Pixel((x + 75) % 80, (y + 50) % 80)) ++wrong;
  EXPECT_EQ(wrong, 0);
}

TEST_F(WindowFixture, TheListFieldAndTheRails) {
  TBitmap* list = FormQuorl->Image2->Picture();
  const TColor outline = 0x68B2CC;
  EXPECT_EQ(list->Pixel(118, 81), outline);
  EXPECT_EQ(list->Pixel(381, 81), outline);
  EXPECT_EQ(list->Pixel(118, 299), outline);
  EXPECT_EQ(list->Pixel(381, 299), outline);
  EXPECT_EQ(list->Pixel(119, 82), clBlack);
  EXPECT_EQ(list->Pixel(380, 298), clBlack);
  EXPECT_NE(list->Pixel(382, 200), outline);
  EXPECT_NE(list->Pixel(200, 300), outline);

  TBitmap* opt = FormQuorl->Image1->Picture();
  TBitmap dot;
  dot.LoadFromResourceName("PUNKT");
  TColor key = dot.Pixel(0, dot.Height() - 1);
  // Between the dots the rail is the dark red line; the dots are drawn
  // over it with their key colour left out.
  EXPECT_EQ(opt->Pixel(163, 110), 64u);
  EXPECT_EQ(opt->Pixel(163, 145), 64u);
  EXPECT_NE(opt->Pixel(163, 124), 64u);  // end point excluded
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x)
      if (dot.Pixel(x, y) != key) { EXPECT_EQ(opt->Pixel(160 + x, 136 + y), dot.Pixel(x, y)); }
}

TEST_F(WindowFixture, StartStateShowsTheIdleWindow) {
  struct Vis {
    const char* name;
    bool visible;
  };
  const Vis vis[] = {
      {"dunkel", true},  {"quorl", true},    {"kreis", true},  {"strt", true},    {"werk", true},    {"liste", true},
      {"mini", true},    {"aus", true},      {"no", false},    {"Panel1", false}, {"Panel2", false}, {"Panel3", false},
      {"gruen", false},  {"rot", false},     {"gelb", false},  {"blau", false},   {"braun", false},  {"schild", false},
      {"level", false},  {"achtung", false}, {"acht2", false}, {"gew", false},    {"gew2", false},   {"leider", false},
      {"falsch", false}, {"lautsp", true},   {"Label3", true},
  };
  for (const Vis& v : vis)
    EXPECT_EQ(static_cast<TControl*>(FormQuorl->FindComponent(v.name))->Visible(), v.visible) << v.name;
  EXPECT_EQ(FormQuorl->LabelC->Caption(), "  Am Zug?");
  EXPECT_EQ(FormQuorl->pu->Caption(), "0");
  EXPECT_FALSE(FormQuorl->loesch->Enabled());
  // The stop button lies over the close button, created after it.
  EXPECT_EQ(FormQuorl->no->BoundsRect(), FormQuorl->aus->BoundsRect());
  // The frame shows the darkened board over the board.
  EXPECT_EQ(backend->FramePixel(50 + 135, 70 + 40), FormQuorl->dunkel->Picture()->Pixel(135, 40));
}

TEST_F(WindowFixture, DraggingFollowsTheRules) {
  struct Case {
    const char* what;
    int x, y;
    TMouseButton button;
    std::function<void()> prepare;
    bool moves;
  };
  auto none = [] {};
  const Case cases[] = {
      {"left on the background", 450, 360, mbLeft, none, true},
      {"right on the background", 450, 360, mbRight, none, false},
      {"middle on the background", 450, 360, mbMiddle, none, false},
      {"left on a label", 30, 30, mbLeft, none, true},
      {"left on the darkened board", 70, 300, mbLeft, none, true},
      {"left on the darkened board during a game", 70, 300, mbLeft, [] { laeuft = true; }, false},
      {"left on werk itself", 350, 25, mbLeft, none, false},
      {"left on werk's place while it is disabled", 350, 25, mbLeft, [] { FormQuorl->werk->SetEnabled(false); }, false},
      {"left on the list field", 300, 295, mbLeft, [] { FormQuorl->Panel2->Show(); }, false},
      {"left on the list field's outline", 118, 150, mbLeft, [] { FormQuorl->Panel2->Show(); }, true},
      {"left on the best list's frame", 3, 200, mbLeft, [] { FormQuorl->Panel2->Show(); }, true},
      {"left on the centre ring over the darkened board", 187, 203, mbLeft, none, true},
      {"left on the centre ring during a game", 187, 203, mbLeft,
       [] {
         laeuft = true;
         FormQuorl->dunkel->Hide();
       },
       false},
      {"left on the options switch", 200, 110, mbLeft, [] { FormQuorl->Panel1->Show(); }, false},
      {"left on the options panel", 60, 200, mbLeft, [] { FormQuorl->Panel1->Show(); }, true},
      // Last: it starts a game.
      {"left on the start button", 306, 36, mbLeft, none, false},
  };
  for (const Case& c : cases) {
    laeuft = false;
    FormQuorl->werk->SetEnabled(true);
    FormQuorl->Panel1->Hide();
    FormQuorl->Panel2->Hide();
    FormQuorl->dunkel->Show();
    c.prepare();
    Application->ProcessMessages();
    // A desktop that moves the window itself asks before the press, and
    // hears the same answer for a left press.
    if (c.button == mbLeft) { EXPECT_EQ(backend->DragAreaHas(c.x, c.y), c.moves) << c.what; }
    TPoint before = backend->WindowPosition();
    backend->Move(c.x, c.y).Press(c.button).Move(c.x + 30, c.y + 20).Release(c.button);
    Application->ProcessMessages();
    TPoint after = backend->WindowPosition();
    EXPECT_EQ(!(after == before), c.moves) << c.what;
    if (c.moves) { EXPECT_EQ(after, (TPoint{before.X + 30, before.Y + 20})) << c.what; }
    backend->Move(-5, -5);
    Application->ProcessMessages();
  }
  laeuft = false;
}

TEST_F(WindowFixture, MinimiseWaitsForTheButtonSoundAndRestoreDoesNot) {
  backend->ClearSounds();
  std::uint32_t t0 = backend->Ticks();
  // The point is the middle of mini: 412 + 16 and 20 + 16.
  backend->Click(428, 36);
  Application->ProcessMessages();
  EXPECT_TRUE(backend->Minimized());
  ASSERT_EQ(backend->Sounds().size(), 1u);
  EXPECT_EQ(backend->Sounds()[0].name, "KARTE");
  EXPECT_FALSE(backend->Sounds()[0].async);
  // The backend's clock moves on by exactly the length of the sound, which shows that the handler
  // waited for its end and for nothing else.
  EXPECT_EQ(backend->Ticks() - t0, backend->Sounds()[0].durationMs);
  backend->Restore();
  Application->ProcessMessages();
  // The log was not cleared after minimising, so the sound of restoring is the second entry.
  ASSERT_EQ(backend->Sounds().size(), 2u);
  EXPECT_TRUE(backend->Sounds()[1].async);

  // Silent with sound off.
  laut = false;
  backend->ClearSounds();
  backend->Click(428, 36).Restore();
  Application->ProcessMessages();
  EXPECT_TRUE(backend->Sounds().empty());
  laut = true;
}

TEST_F(WindowFixture, TheCloseButtonEndsTheProgramAfterTheButtonSound) {
  backend->ClearSounds();
  // The point lies in the middle of aus, 447 + 16 and 20 + 16. The stop button has the same bounds
  // but is hidden while no game runs, so the click reaches aus.
  backend->Click(463, 36);
  Application->Run();  // returns when the window has closed
  EXPECT_TRUE(abbruch);
  ASSERT_EQ(backend->Sounds().size(), 1u);
  EXPECT_EQ(backend->Sounds()[0].name, "KARTE");
  EXPECT_FALSE(backend->Sounds()[0].async);
}

// The numbers 99 and 100 are the program's own cursor numbers; Screen->Cursors turns them into the
// backend's handles. ShownCursor returns such a handle, so it is compared with the translated
// value and not with the number.
TEST_F(WindowFixture, CursorsAreRegisteredFromTheResources) {
  const CursorImage* hand = backend->CursorImageOf(Screen->Cursors(100));
  const CursorImage* arrow = backend->CursorImageOf(Screen->Cursors(99));
  ASSERT_NE(hand, nullptr);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(hand->hotX, 7);
  EXPECT_EQ(hand->hotY, 1);
  EXPECT_EQ(arrow->hotX, 0);
  // This point is bare background, where the form's own cursor applies. The messages must be
  // processed after each move before the shown cursor is read.
  backend->Move(300, 360);
  Application->ProcessMessages();
  EXPECT_EQ(backend->ShownCursor(), Screen->Cursors(99));
  backend->Move(463, 36);  // the close button
  Application->ProcessMessages();
  EXPECT_EQ(backend->ShownCursor(), Screen->Cursors(100));
}

}  // namespace

namespace {

// The colours and cursors of the created window, component by component.
TEST_F(WindowFixture, ColoursAndCursorsOfTheComponents) {
  constexpr TColor kBrown = 2650764, kTitle = 0x59A8CE, kCaption = 0x69B8D1, kPale = 0x80FFFF;
  constexpr TColor kPrompt = 0x9DE2F9, kRank = 0xFFB0B0, kDarkRed = 0x000040;
  EXPECT_EQ(FormQuorl->Color(), kBrown);
  EXPECT_EQ(FormQuorl->Cursor(), 99);
  for (const char* panel : {"Panel1", "Panel2", "Panel3"}) {
    auto* c = static_cast<TControl*>(FormQuorl->FindComponent(panel));
    EXPECT_EQ(c->Color(), kBrown) << panel;
    EXPECT_EQ(c->Cursor(), 99) << panel;
  }

  // Text colours; the option texts and the failure texts take theirs from
  // the options and the skin, and are left to the options' tests.
  struct Text {
    const char* name;
    TColor colour;
  };
  std::vector<Text> texts = {
      {"Label1", clBlack},  {"Label2", kTitle},    {"Label5", kCaption},  {"Label6", kCaption}, {"Label16", kCaption},
      {"LabelC", kDarkRed}, {"Label10", 0x63C0D8}, {"Label11", kCaption}, {"pu", kPale},        {"achtung", clBlack},
      {"acht2", kPale},     {"gew", kPale},        {"gew2", kPale},       {"level", kTitle},    {"Label14", clBlack},
      {"Label13", kTitle},  {"nam", kPrompt},      {"Label15", kPrompt},  {"Label8", clBlack},  {"Label7", kTitle},
      {"Label9", kDarkRed}, {"Label12", kPale},    {"Edit1", clWhite},
  };
  std::vector<std::string> rows;  // the list's rows and rank numbers
  for (int i = 1; i <= 10; ++i) {
    rows.push_back("b" + std::to_string(i));
    rows.push_back("c" + std::to_string(i));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) texts.push_back({rows[i].c_str(), i % 2 ? kRank : clYellow});
  for (const Text& t : texts) {
    auto* c = dynamic_cast<TControl*>(FormQuorl->FindComponent(t.name));
    ASSERT_NE(c, nullptr) << t.name;
    EXPECT_EQ(c->Font()->Color(), t.colour) << t.name;
  }
  EXPECT_EQ(FormQuorl->Edit1->Color(), clBlack);

  // Cursors: the hand on every button and switch, the arrow on everything
  // else, as its own cursor or its parent's.
  const std::set<std::string> hand = {"aus", "mini", "strt", "werk",    "liste",   "no",      "ok2",     "loesch",
                                      "ok",  "ja",   "nein", "schlaut", "schhund", "schfarb", "schschn", "schneu"};
  ASSERT_EQ(FormQuorl->ComponentCount(), 85);
  for (int i = 0; i < FormQuorl->ComponentCount(); ++i) {
    auto* c = dynamic_cast<TControl*>(FormQuorl->Components(i));
    ASSERT_NE(c, nullptr);
    TCursor shown = c->Cursor();
    for (TControl* p = c->Parent(); shown == crDefault && p; p = p->Parent()) shown = p->Cursor();
    EXPECT_EQ(shown, hand.count(c->Name()) ? 100 : 99) << c->Name();
  }
}

}  // namespace
