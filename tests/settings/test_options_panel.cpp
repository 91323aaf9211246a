// The options panel and the option column, driven through real clicks in
// the headless backend.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/QuorlFixture.h"

namespace quorlx_test {
namespace {

using namespace Unit1;

// TColor holds red in its lowest byte, so this is red 0xCE, green 0xA8, blue 0x59. Label3 and
// Label4 wear it while the sound is on, and kGrey while it is off.
constexpr TColor kOn = 0x59A8CE;
constexpr TColor kGrey = 0xA5A5A5;

std::string Lever(TImage* img) { return PictureName(img, {"SCHO", "MITT", "SCHU"}); }
std::string ToneIcon(TImage* img) { return PictureName(img, {"NOT", "NO2", "HND", "HN2", "WCK", "WCKG"}); }
std::string SpeedIcon(TImage* img) { return PictureName(img, {"UHR", "UH2", "UH3"}); }

// Each test runs the whole program against a settings file. StartWith has to write that file
// before Start, because the options are taken from it as the program comes up.
class OptionsPanel : public QuorlTest {
 protected:
  // Starts the program with these lines in the user's section.
  void StartWith(const std::string& lines) {
    // Several options are passed with a line break between them, as in "viel=1\nohne=1". An empty
    // string leaves the section without keys, so the program's defaults apply.
    WriteText(File(), "[" + benutzername() + "]\n" + lines + "\n");
    Start();
  }

  // A failed ASSERT leaves only this helper, not the test that called it; the test carries on with
  // the panel closed.
  void Open() {
    ClickOn(form_->werk);
    ASSERT_TRUE(form_->Panel1->Visible());
  }

  // Finds a control by its component name, which lets tables of names drive the checks. A name
  // that is unknown or not a TControl records a failure and yields null, so the tables may list
  // only controls of the form.
  TControl* Named(const char* name) {
    auto* c = dynamic_cast<TControl*>(form_->FindComponent(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  // Reads the file anew at each call, so it shows what has reached the disk and not what the
  // program holds in memory. The lines come in file order, which the tests compare too.
  std::vector<std::string> StoredLines() { return SectionLines(ReadText(File()), benutzername()); }
};

TEST_F(OptionsPanel, TheColumnMovesOntoThePanelAndBack) {
  Start();
  struct Place {
    const char* name;
    int x, y;
  };
  const Place column[] = {
      {"lautsp", 350, 145}, {"Label3", 388, 152}, {"hnd", 350, 187},    {"Label4", 388, 194}, {"fuenf", 350, 230},
      {"Label5", 388, 237}, {"uhr", 350, 273},    {"Label6", 388, 280}, {"neu", 350, 316},    {"Label16", 388, 323},
  };
  auto expectColumn = [&](TWinControl* parent, int dx, int dy) {
    for (const Place& p : column) {
      TControl* c = Named(p.name);
      EXPECT_EQ(c->Parent(), parent) << p.name;
      EXPECT_EQ(Point(c->Left(), c->Top()), Point(p.x - dx, p.y - dy)) << p.name;
    }
    for (const char* title : {"Label1", "Label2"}) EXPECT_EQ(Named(title)->Parent(), parent);
    EXPECT_EQ(Point(form_->Label1->Left(), form_->Label1->Top()), Point(20, 15));
    EXPECT_EQ(Point(form_->Label2->Left(), form_->Label2->Top()), Point(22, 17));
  };

  expectColumn(form_, 0, 0);
  Open();
  expectColumn(form_->Panel1, 100, 50);
  EXPECT_EQ(Point(form_->lautsp->Left(), form_->lautsp->Top()),
            Point(form_->schlaut->Left() + 70, form_->schlaut->Top()));

  // The column lies above the panel's background: the loudspeaker shows.
  TBitmap ls2;
  ls2.LoadFromResourceName("LS2");
  const TColor key = ls2.Pixel(0, ls2.Height() - 1);
  int shown = 0, opaque = 0;
  for (int y = 0; y < ls2.Height(); ++y)
    for (int x = 0; x < ls2.Width(); ++x) {
      if (ls2.Pixel(x, y) == key) continue;
      ++opaque;
      shown += backend_->FramePixel(250 + x, 95 + y) == ls2.Pixel(x, y) ? 1 : 0;
    }
  EXPECT_GT(opaque, 0);
  EXPECT_EQ(shown, opaque);

  ClickOn(form_->ok);
  EXPECT_FALSE(form_->Panel1->Visible());
  expectColumn(form_, 0, 0);
  EXPECT_EQ(versatzx, 0);
  EXPECT_EQ(versatzy, 0);
}

TEST_F(OptionsPanel, TheButtonSoundPlaysToItsEndBeforeOpeningAndClosing) {
  Start();
  backend_->ClearSounds();
  Open();
  ClickOn(form_->ok);
  // One sound for opening and one for ok. The total and the count by name together rule out any
  // other sound, and async being false means that the program waits for each to finish.
  ASSERT_EQ(backend_->Sounds().size(), 2u);
  EXPECT_EQ(SoundsNamed("karte"), 2);
  for (const auto& s : backend_->Sounds()) EXPECT_FALSE(s.async);
}

TEST_F(OptionsPanel, ShowsTheStoredOptions) {
  struct Case {
    const char* lines;
    const char *label3, *lautsp, *label4, *hnd;
    TColor toneColour;
    const char *label6, *uhr;
    int pause;
    bool kreis;
    const char *fuenf, *neu, *label16;
    const char* levers;  // schlaut, schhund, schfarb, schschn, schneu: o up, m middle, u down
  };
  const Case cases[] = {
      {"", "Ein", "LS2", "Töne", "NOT", kOn, "Langsam", "UHR", 466, true, "ZL4", "SYMF", "Farben", "ooooo"},
      {"hund=1", "Ein", "LS2", "Bellen", "HND", kOn, "Langsam", "UHR", 466, true, "ZL4", "SYMF", "Farben", "ouooo"},
      {"hund=2", "Ein", "LS2", "Klingel", "WCK", kOn, "Langsam", "UHR", 466, true, "ZL4", "SYMF", "Farben", "omooo"},
      {"laut=0", "Aus", "LSP", "Töne", "NO2", kGrey, "Langsam", "UHR", 466, true, "ZL4", "SYMF", "Farben", "uoooo"},
      {"laut=0\nhund=1", "Aus", "LSP", "Bellen", "HN2", kGrey, "Langsam", "UHR", 466, true, "ZL4", "SYMF", "Farben",
       "uuooo"},
      {"laut=0\nhund=2", "Aus", "LSP", "Klingel", "WCKG", kGrey, "Langsam", "UHR", 466, true, "ZL4", "SYMF", "Farben",
       "umooo"},
      {"hund=7", "Ein", "LS2", "Töne", "NOT", kOn, "Langsam", "UHR", 466, true, "ZL4", "SYMF", "Farben", "ooooo"},
      {"schnell=1", "Ein", "LS2", "Töne", "NOT", kOn, "Dynamik", "UH2", 440, true, "ZL4", "SYMF", "Farben", "ooomo"},
      {"schnell=2", "Ein", "LS2", "Töne", "NOT", kOn, "Schnell", "UH3", 120, true, "ZL4", "SYMF", "Farben", "ooouo"},
      {"schnell=5", "Ein", "LS2", "Töne", "NOT", kOn, "Dynamik", "UH2", 440, true, "ZL4", "SYMF", "Farben", "ooomo"},
      {"viel=1", "Ein", "LS2", "Töne", "NOT", kOn, "Langsam", "UHR", 466, false, "ZL5", "SYMF", "Farben", "oouoo"},
      {"ohne=1", "Ein", "LS2", "Töne", "NOT", kOn, "Langsam", "UHR", 466, true, "ZL4", "SYMG", "Zahlen", "oooou"},
      {"viel=1\nohne=1", "Ein", "LS2", "Töne", "NOT", kOn, "Langsam", "UHR", 466, false, "ZL5", "SYM5", "Zahlen",
       "oouou"},
  };
  auto lever = [](char c) -> std::string { return c == 'o' ? "SCHO" : c == 'm' ? "MITT" : "SCHU"; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    StartWith(c.lines);
    EXPECT_EQ(form_->Label3->Caption(), c.label3);
    EXPECT_EQ(form_->Label3->Font()->Color(), c.toneColour);
    EXPECT_EQ(PictureName(form_->lautsp, {"LS2", "LSP"}), c.lautsp);
    EXPECT_EQ(form_->Label4->Caption(), c.label4);
    EXPECT_EQ(form_->Label4->Font()->Color(), c.toneColour);
    EXPECT_EQ(ToneIcon(form_->hnd), c.hnd);
    EXPECT_EQ(form_->Label6->Caption(), c.label6);
    EXPECT_EQ(SpeedIcon(form_->uhr), c.uhr);
    EXPECT_EQ(Unit1::pause, c.pause);
    EXPECT_EQ(form_->kreis->Visible(), c.kreis);
    EXPECT_EQ(PictureName(form_->fuenf, {"ZL4", "ZL5"}), c.fuenf);
    EXPECT_EQ(PictureName(form_->neu, {"SYMF", "SYMG", "SYM5"}), c.neu);
    EXPECT_EQ(form_->Label16->Caption(), c.label16);
    TImage* const switches[] = {form_->schlaut, form_->schhund, form_->schfarb, form_->schschn, form_->schneu};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Lever(switches[i]), lever(c.levers[i])) << switches[i]->Name();
    Stop();
  }
}

TEST_F(OptionsPanel, TheThreeWaySwitchesCycle) {
  Start();
  Open();
  struct Tone {
    int hund;
    const char *caption, *lever, *icon;
  };
  for (const Tone& t :
       {Tone{2, "Klingel", "MITT", "WCK"}, Tone{1, "Bellen", "SCHU", "HND"}, Tone{0, "Töne", "SCHO", "NOT"}}) {
    SCOPED_TRACE(t.caption);
    ClickOn(form_->schhund);
    EXPECT_EQ(hund, t.hund);
    EXPECT_EQ(form_->Label4->Caption(), t.caption);
    EXPECT_EQ(Lever(form_->schhund), t.lever);
    EXPECT_EQ(ToneIcon(form_->hnd), t.icon);
  }
  struct Speed {
    int schnell;
    const char *caption, *lever, *icon;
    int pause;
  };
  for (const Speed& s : {Speed{1, "Dynamik", "MITT", "UH2", 440}, Speed{2, "Schnell", "SCHU", "UH3", 120},
                         Speed{0, "Langsam", "SCHO", "UHR", 466}}) {
    SCOPED_TRACE(s.caption);
    ClickOn(form_->schschn);
    EXPECT_EQ(schnell, s.schnell);
    EXPECT_EQ(form_->Label6->Caption(), s.caption);
    EXPECT_EQ(Lever(form_->schschn), s.lever);
    EXPECT_EQ(SpeedIcon(form_->uhr), s.icon);
    EXPECT_EQ(Unit1::pause, s.pause);
  }
}

TEST_F(OptionsPanel, AStoredValueOutsideTheRangeIsReplacedAtTheFirstClick) {
  StartWith("hund=7\nschnell=5");
  Open();
  ClickOn(form_->schhund);
  // The caption already read "Töne" for the stored 7, so only the variable shows that the click
  // replaced it with 0. The second click then goes on to 2, as from any 0.
  EXPECT_EQ(hund, 0);
  EXPECT_EQ(form_->Label4->Caption(), "Töne");
  ClickOn(form_->schhund);
  EXPECT_EQ(form_->Label4->Caption(), "Klingel");
  ClickOn(form_->schschn);
  // The stored 5 was shown as "Dynamik" with pause 440. The click goes to 0, not to a neighbour of
  // 5, and pause follows to 466.
  EXPECT_EQ(schnell, 0);
  EXPECT_EQ(form_->Label6->Caption(), "Langsam");
  EXPECT_EQ(Unit1::pause, 466);
}

TEST_F(OptionsPanel, SwitchingTheSoundOffIsSilentAndOnClicks) {
  StartWith("hund=1");
  Open();
  backend_->ClearSounds();
  ClickOn(form_->schlaut);
  EXPECT_FALSE(laut);
  EXPECT_EQ(form_->Label3->Caption(), "Aus");
  EXPECT_EQ(form_->Label3->Font()->Color(), kGrey);
  EXPECT_EQ(form_->Label4->Font()->Color(), kGrey);
  EXPECT_EQ(PictureName(form_->lautsp, {"LS2", "LSP"}), "LSP");
  EXPECT_EQ(ToneIcon(form_->hnd), "HN2");
  EXPECT_EQ(Lever(form_->schlaut), "SCHU");
  EXPECT_TRUE(backend_->Sounds().empty());
  // Every other switch is silent too while the sound is off.
  ClickOn(form_->schhund);
  // The click took hund from 1 to 0, so the icon is the grey one for 0. Options can still be
  // changed while the sound is off.
  EXPECT_EQ(ToneIcon(form_->hnd), "NO2");
  EXPECT_TRUE(backend_->Sounds().empty());

  ClickOn(form_->schlaut);
  EXPECT_TRUE(laut);
  EXPECT_EQ(form_->Label3->Caption(), "Ein");
  EXPECT_EQ(form_->Label3->Font()->Color(), kOn);
  EXPECT_EQ(form_->Label4->Font()->Color(), kOn);
  EXPECT_EQ(PictureName(form_->lautsp, {"LS2", "LSP"}), "LS2");
  EXPECT_EQ(ToneIcon(form_->hnd), "NOT");
  EXPECT_EQ(Lever(form_->schlaut), "SCHO");
  // The list has not been cleared since before the first click, so this single entry covers all
  // three clicks and belongs to the one that turned the sound on.
  ASSERT_EQ(backend_->Sounds().size(), 1u);
  EXPECT_EQ(SoundsNamed("klick"), 1);
  EXPECT_TRUE(backend_->Sounds()[0].async);
}

TEST_F(OptionsPanel, FieldsAndSkinChangeTheBoard) {
  Start();
  Open();
  struct Skin {
    TImage* TFormQuorl::*image;
    const char *numbers, *colours;
  };
  const Skin skin[] = {
      {&TFormQuorl::dunkel, "SIG", "SID"}, {&TFormQuorl::quorl, "SIX", "SIM"}, {&TFormQuorl::braun, "BRAUNG", "BRAUN"},
      {&TFormQuorl::gruen, "GRNG", "GRN"}, {&TFormQuorl::rot, "RT2", "RT1"},   {&TFormQuorl::gelb, "GL2", "GL1"},
      {&TFormQuorl::blau, "BL2", "BL1"},
  };
  auto expectSkin = [&](bool numbers) {
    for (const Skin& s : skin) {
      const char* want = numbers ? s.numbers : s.colours;
      EXPECT_EQ(PictureName(form_->*s.image, {want}), want);
    }
    const TColor failure = numbers ? 0x00AAFF : 0xAAFFFF;
    EXPECT_EQ(form_->leider->Font()->Color(), failure);
    EXPECT_EQ(form_->falsch->Font()->Color(), failure);
  };
  auto skinIcon = [&] { return PictureName(form_->neu, {"SYMF", "SYMG", "SYM5"}); };

  expectSkin(false);
  ClickOn(form_->schfarb);
  EXPECT_TRUE(viel);
  EXPECT_FALSE(form_->kreis->Visible());
  EXPECT_EQ(PictureName(form_->fuenf, {"ZL4", "ZL5"}), "ZL5");
  EXPECT_EQ(Lever(form_->schfarb), "SCHU");
  EXPECT_EQ(skinIcon(), "SYMF");

  ClickOn(form_->schneu);
  EXPECT_TRUE(ohne);
  EXPECT_EQ(skinIcon(), "SYM5");
  EXPECT_EQ(form_->Label16->Caption(), "Zahlen");
  EXPECT_EQ(Lever(form_->schneu), "SCHU");
  expectSkin(true);

  ClickOn(form_->schfarb);
  EXPECT_TRUE(form_->kreis->Visible());
  EXPECT_EQ(skinIcon(), "SYMG");

  ClickOn(form_->schneu);
  EXPECT_EQ(skinIcon(), "SYMF");
  EXPECT_EQ(form_->Label16->Caption(), "Farben");
  expectSkin(false);
}

TEST_F(OptionsPanel, ADoubleClickOnASwitchChangesItsOptionOnce) {
  Start();
  Open();
  backend_->ClearSounds();
  // Puts a second between the click that opened the panel and the pair below, so that the pair is
  // judged by itself.
  backend_->AdvanceClock(1000);
  TPoint o = form_->schfarb->WindowOrigin();
  backend_->Click(o.X + 20, o.Y + 15).Wait(120).Click(o.X + 20, o.Y + 15);
  Application->ProcessMessages();
  // Moves the clock by the same 120 that lies between the clicks, so that the second one is due
  // when messages are processed again.
  backend_->AdvanceClock(120);
  Application->ProcessMessages();
  // Had both clicks counted, viel would be false again and two sounds would have been played. The
  // single click afterwards shows that the switch still responds.
  EXPECT_TRUE(viel);
  EXPECT_EQ(SoundsNamed("klick"), 1);
  ClickOn(form_->schfarb);
  EXPECT_FALSE(viel);
}

TEST_F(OptionsPanel, OkWritesAllFiveOptionsEvenUnchanged) {
  Start();
  ASSERT_FALSE(fs::exists(File()));
  Open();
  ClickOn(form_->ok);
  EXPECT_EQ(StoredLines(), (std::vector<std::string>{"laut=1", "hund=0", "viel=0", "ohne=0", "schnell=0"}));
}

TEST_F(OptionsPanel, OkWritesBackAValueOutsideTheRangeAsItWasRead) {
  StartWith("hund=7\nschnell=5");
  Open();
  ClickOn(form_->schfarb);
  ClickOn(form_->ok);
  EXPECT_EQ(StoredLines(), (std::vector<std::string>{"hund=7", "schnell=5", "laut=1", "viel=1", "ohne=0"}));
}

TEST_F(OptionsPanel, EndingWithThePanelOpenWritesNothing) {
  StartWith("laut=1\nhund=2");
  const std::string before = ReadText(File());
  Open();
  ClickOn(form_->schlaut);
  ClickOn(form_->schhund);
  ClickOn(form_->schneu);
  backend_->Close();
  Application->ProcessMessages();
  EXPECT_TRUE(Application->Terminated());
  // The program is stopped before the file is read, so a write made while it shuts down would be
  // noticed too.
  Stop();
  EXPECT_EQ(ReadText(File()), before);
}

// A file that cannot be written never keeps the player on the panel: the
// refusal is shown once, the panel closes and the options chosen stay in
// force for this run.
TEST_F(OptionsPanel, ARefusedWriteIsShownOnceAndThePanelCloses) {
  Start();
  Open();
  ClickOn(form_->schfarb);
  ClickOn(form_->schschn);
  const fs::path folder = tmp_.path() / "a-folder";
  fs::create_directory(folder);
  const std::string good = inidatei;
  inidatei = folder.string();
  ClickOn(form_->ok);
  ASSERT_EQ(backend_->Messages().size(), 1u);
  EXPECT_EQ(backend_->Messages()[0], "In " + folder.string() + " kann nicht geschrieben werden");
  EXPECT_FALSE(form_->Panel1->Visible());
  EXPECT_EQ(form_->lautsp->Parent(), form_);
  EXPECT_TRUE(viel);
  EXPECT_EQ(schnell, 1);
  EXPECT_EQ(Unit1::pause, 440);

  // The next ok, once the file can be written, stores them.
  inidatei = good;
  Open();
  ClickOn(form_->ok);
  EXPECT_EQ(backend_->Messages().size(), 1u);
  EXPECT_FALSE(form_->Panel1->Visible());
  EXPECT_EQ(StoredLines(), (std::vector<std::string>{"laut=1", "hund=0", "viel=1", "ohne=0", "schnell=1"}));
}

}  // namespace
}  // namespace quorlx_test
