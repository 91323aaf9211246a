// Playing with the keyboard on the virtual clock: the digits 1 to 5 press
// the fields as the mouse does, Enter or the space bar start a game,
// Escape stops it, and no key acts where the mouse could not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Unit1.h"
#include "tests/support/QuorlFixture.h"

using namespace Unit1;

namespace {

// A point on each field (field number order) that every skin's picture covers.
const TPoint kFieldPoint[5] = {{128, 146}, {245, 149}, {128, 262}, {244, 260}, {186, 203}};
// The marker's place on each field.
const TPoint kMarker[5] = {{107, 125}, {224, 128}, {107, 241}, {223, 239}, {165, 182}};
constexpr TPoint kStart{306, 36};

// The key of field f (its tone's digit), on the main row or the keypad.
int MainKey(int f) { return VK_0 + f + 1; }
int PadKey(int f) { return VK_NUMPAD0 + f + 1; }

class KeyTest : public quorlx_test::QuorlTest {
 protected:
  void SetUp() override {
    QuorlTest::SetUp();
    Restart();
  }

  void Restart() {
    Stop();
    Start();
    Application->ProcessMessages();
    b = backend_;
  }

  // Enter at rest, then the countdown and the first playback.
  void StartByKey(int key = VK_RETURN) {
    b->AdvanceClock(1000);
    b->Key(key);
    b->RunScript();
  }

  void Key(int key, bool repeat = false) {
    b->Wait(10).Key(key, 0, repeat);
    b->RunScript();
  }

  // The pressed field's tones and the game's other sounds (not the
  // button sounds) since the sounds were last cleared.
  std::vector<std::string> Tones() const {
    std::vector<std::string> out;
    for (const auto& s : b->Sounds())
      if (s.name != "KARTE" && s.name != "KLICK") out.push_back(s.name);
    return out;
  }

  int Errors() const { return SoundsNamed("ERR"); }

  HeadlessBackend* b = nullptr;
};

TEST_F(KeyTest, AWholeGameTo91PointsByKeys) {
  b->ClearSounds();
  StartByKey();
  ASSERT_TRUE(laeuft);
  // The pointer rests outside the window all game long: keys need no hover.
  bool keypad = false;
  for (int level = 1; level <= 13; ++level) {
    ASSERT_EQ(stufe, level);
    const std::vector<int> seq = folge;
    for (int f : seq) {
      Key(keypad ? PadKey(f) : MainKey(f));
      keypad = !keypad;
    }
  }
  EXPECT_EQ(punkte, 91);
  EXPECT_EQ(folge.size(), 13u);  // no 14th item was drawn
  EXPECT_EQ(Errors(), 0);
  EXPECT_EQ(SoundsNamed("GEWO"), 1);
  EXPECT_FALSE(laeuft);
  // The best list asks for the winner's name.
  EXPECT_TRUE(form_->Panel2->Visible());
  EXPECT_TRUE(form_->Edit1->Visible());
  EXPECT_EQ(form_->pu->Caption(), "0");
}

// A key press and a mouse press of the same field give the same game: the
// same sounds at the same times, the same state and the same picture.
TEST_F(KeyTest, KeysAndClicksPlayTheSameGame) {
  struct Record {
    std::vector<std::pair<std::string, std::uint32_t>> sounds;
    std::vector<std::uint32_t> frame;
    int punkte;
    TPoint marker;
    std::string nam;
  };
  enum Way { Mouse, MainRow, Keypad };
  auto play = [&](Way way) {
    Restart();
    const std::uint32_t t0 = b->Ticks() + 1000;
    b->At(t0);
    if (way == Mouse) b->Click(kStart.X, kStart.Y);
    else b->Key(VK_RETURN);
    b->RunScript();
    auto press = [&](int f) {
      if (way == Mouse) {
        b->Wait(10).Move(kFieldPoint[f].X, kFieldPoint[f].Y).Wait(10).Press().Release();
      } else {
        b->Wait(20).Key(way == MainRow ? MainKey(f) : PadKey(f));
      }
      b->RunScript();
    };
    press(folge[0]);            // level 1 right
    press(folge[0]);            // level 2: the first right
    press((folge[1] + 1) % 4);  // then wrong
    Record r;
    for (const auto& s : b->Sounds()) r.sounds.push_back({s.name, s.time - t0});
    r.frame = b->LastFrame();
    r.punkte = punkte;
    r.marker = {form_->schild->Left(), form_->schild->Top()};
    r.nam = form_->nam->Caption();
    return r;
  };
  const Record mouse = play(Mouse);
  ASSERT_EQ(mouse.punkte, 2);
  EXPECT_EQ(mouse.nam, "Gib deinen Namen ein");
  for (Way way : {MainRow, Keypad}) {
    const Record keys = play(way);
    EXPECT_EQ(keys.sounds, mouse.sounds) << way;
    EXPECT_EQ(keys.punkte, mouse.punkte) << way;
    EXPECT_EQ(keys.marker, mouse.marker) << way;
    EXPECT_EQ(keys.nam, mouse.nam) << way;
    EXPECT_TRUE(keys.frame == mouse.frame) << way;
  }
}

TEST_F(KeyTest, AKeyPressLightsItsFieldWithItsToneAndAWrongKeyLoses) {
  StartByKey();
  const int due = folge[0];
  b->ClearSounds();
  const std::uint32_t t = b->Ticks() + 10;
  b->At(t).Key(MainKey(due));
  b->RunScript();
  ASSERT_EQ(punkte, 1);
  // Its tone at once, 175 ms of light, 1000 ms of pause, then the computer.
  ASSERT_GE(b->Sounds().size(), 2u);
  EXPECT_EQ(b->Sounds()[0].name, "N" + std::to_string(due + 1));
  EXPECT_EQ(b->Sounds()[0].time, t);
  EXPECT_EQ(b->Sounds()[1].time - t, 175u + 1000u);
  EXPECT_EQ(stufe, 2);

  // A wrong key: the marker on the pressed field, the error sound, the
  // best list with the points made so far, and the idle window behind it.
  b->ClearSounds();
  const int wrong2 = (folge[0] + 1) % 4;
  Key(MainKey(wrong2));
  EXPECT_EQ(Errors(), 1);
  EXPECT_FALSE(laeuft);
  EXPECT_EQ(punkte, 1);
  EXPECT_EQ(form_->schild->Left(), kMarker[wrong2].X);
  EXPECT_EQ(form_->schild->Top(), kMarker[wrong2].Y);
  EXPECT_TRUE(form_->Panel2->Visible());
  EXPECT_TRUE(form_->strt->Enabled());
}

TEST_F(KeyTest, KeysWhileTheBoardIsShieldedOrAFieldIsLitAreDropped) {
  // Every field's key during the countdown and during the first tone of
  // the playback: none is judged, none is kept for later.
  b->AdvanceClock(1000);
  const std::uint32_t t0 = b->Ticks();
  b->Key(VK_RETURN);
  for (std::uint32_t at : {500u, 2000u})
    for (int f = 0; f < 4; ++f) b->At(t0 + at + f).Key(MainKey(f));
  b->RunScript();
  ASSERT_FALSE(computer);  // the player's turn
  EXPECT_EQ(zug, 0);
  EXPECT_EQ(punkte, 0);
  EXPECT_EQ(Errors(), 0);
  EXPECT_TRUE(laeuft);

  // Level 2: a wrong key 50 ms after a right one, while its field is lit,
  // and the same key held down: neither counts.
  Key(MainKey(folge[0]));
  ASSERT_EQ(stufe, 2);
  b->ClearSounds();
  const int first = folge[0];
  b->Wait(10).Key(MainKey(first)).Wait(50).Key(MainKey((first + 1) % 4));
  b->Wait(300).Key(MainKey(first), 0, true).Wait(30).Key(MainKey(first), 0, true);
  b->RunScript();
  EXPECT_TRUE(laeuft);
  EXPECT_EQ(zug, 1);
  EXPECT_EQ(punkte, 2);
  EXPECT_EQ(Tones(), std::vector<std::string>{"N" + std::to_string(first + 1)});

  // During the failure display the board is shielded again.
  b->Wait(10).Key(MainKey((folge[1] + 1) % 4));
  b->Wait(1000).Key(MainKey(folge[1]));
  b->RunScript();
  EXPECT_EQ(punkte, 2);
  EXPECT_EQ(Errors(), 1);
}

TEST_F(KeyTest, TheFifthKeyPressesTheCentreOnlyInAGameWithFiveFields) {
  for (bool five : {false, true}) {
    Restart();
    viel = five;
    form_->opt();
    StartByKey();
    b->ClearSounds();
    Key(MainKey(4));
    if (!five) {
      // Nothing happens: no tone, no error, still the same turn.
      EXPECT_TRUE(b->Sounds().empty());
      EXPECT_TRUE(laeuft);
      EXPECT_EQ(zug, 0);
      EXPECT_FALSE(computer);
    } else if (folge[0] == 4) {
      EXPECT_EQ(punkte, 1);
    } else {
      // Judged as the brown field: wrong, with the marker on it.
      EXPECT_EQ(Errors(), 1);
      EXPECT_EQ(form_->schild->Left(), kMarker[4].X);
      EXPECT_EQ(form_->schild->Top(), kMarker[4].Y);
    }
  }
}

TEST_F(KeyTest, EnterOrSpaceStartsAndEscapeStops) {
  for (int start : {VK_RETURN, VK_SPACE}) {
    Restart();
    b->ClearSounds();
    // Escape at rest does nothing.
    Key(VK_ESCAPE);
    EXPECT_TRUE(b->Sounds().empty());
    StartByKey(start);
    // As a click on the start button: its sound, the countdown, the
    // computer's first turn, the player's turn.
    ASSERT_FALSE(b->Sounds().empty());
    EXPECT_EQ(b->Sounds()[0].name, "KARTE");
    EXPECT_TRUE(laeuft);
    EXPECT_EQ(stufe, 1);
    EXPECT_FALSE(form_->strt->Enabled());
    // The start button is disabled during a game: no second start.
    b->ClearSounds();
    Key(start);
    EXPECT_TRUE(b->Sounds().empty());
    EXPECT_EQ(stufe, 1);
    // Escape: as the stop button, the idle window at once, no best list.
    Key(VK_ESCAPE);
    EXPECT_FALSE(laeuft);
    EXPECT_EQ(SoundsNamed("KARTE"), 1);
    EXPECT_FALSE(form_->no->Visible());
    EXPECT_TRUE(form_->strt->Enabled());
    EXPECT_EQ(form_->pu->Caption(), "0");
    EXPECT_FALSE(form_->Panel2->Visible());
  }
  // A stop during the countdown plays no tone; a held Enter starts once.
  Restart();
  b->AdvanceClock(1000);
  b->ClearSounds();
  b->Key(VK_RETURN).Wait(500).Key(VK_RETURN, 0, true).Wait(100).Key(VK_ESCAPE);
  b->Wait(100).Key(VK_RETURN, 0, true);
  b->RunScript();
  EXPECT_TRUE(Tones().empty());
  EXPECT_EQ(SoundsNamed("KARTE"), 2);  // the start and the stop
  EXPECT_FALSE(laeuft);

  // Escape while the last field of level 1 is lit: the press ends there,
  // with no point, no hand-over and no tone of the computer's.
  StartByKey();
  b->ClearSounds();
  b->Wait(10).Key(MainKey(folge[0])).Wait(50).Key(VK_ESCAPE);
  b->RunScript();
  EXPECT_FALSE(laeuft);
  EXPECT_EQ(punkte, 0);
  EXPECT_EQ(stufe, 1);
  EXPECT_EQ(Tones().size(), 1u);
  EXPECT_EQ(form_->pu->Caption(), "0");
  EXPECT_EQ(form_->LabelC->Caption(), "Am Zug?");
}

TEST_F(KeyTest, NoKeyActsAtRestOnTheOptionsPanelOrTheBestList) {
  const int keys[] = {MainKey(0), MainKey(3), MainKey(4), PadKey(1), VK_ESCAPE};
  // At rest, digits and Escape change nothing, not even the picture.
  const std::vector<std::uint32_t> idle = b->LastFrame();
  b->ClearSounds();
  for (int k : keys) Key(k);
  EXPECT_TRUE(b->Sounds().empty());
  EXPECT_TRUE(b->LastFrame() == idle);

  // On the options panel and on the best list (viewed), Enter and space
  // start nothing either.
  for (TPictBtn* opener : {form_->werk, form_->liste}) {
    ClickOn(opener);
    TPanel* panel = opener == form_->werk ? form_->Panel1 : form_->Panel2;
    ASSERT_TRUE(panel->Visible());
    b->ClearSounds();
    for (int k : keys) Key(k);
    Key(VK_RETURN);
    Key(VK_SPACE);
    EXPECT_TRUE(b->Sounds().empty());
    EXPECT_FALSE(laeuft);
    EXPECT_TRUE(panel->Visible());
    ClickOn(opener == form_->werk ? form_->ok : form_->ok2);
    ASSERT_FALSE(panel->Visible());
  }
}

TEST_F(KeyTest, TheNameFieldKeepsItsKeysAndEnterStartsOnlyAfterTheList) {
  // A game lost with one point opens the list asking for a name.
  StartByKey();
  Key(MainKey(folge[0]));
  Key(MainKey((folge[0] + 1) % 4));
  ASSERT_TRUE(form_->Edit1->Visible());
  // A digit key gives its key press and its text, as the keyboard does: the
  // text goes into the name, the press presses nothing.
  b->Wait(10).Key(MainKey(0)).Type("1").Key(VK_SPACE).Type(" ");
  b->Wait(10).Key(PadKey(4)).Type("5").Key(VK_ESCAPE);
  b->RunScript();
  EXPECT_EQ(form_->Edit1->Text(), "1 5");
  EXPECT_TRUE(form_->Panel2->Visible());
  EXPECT_FALSE(laeuft);
  // Enter confirms the name; held down, it starts no game behind the list.
  b->Wait(10).Key(VK_RETURN).Wait(500).Key(VK_RETURN, 0, true);
  b->RunScript();
  EXPECT_FALSE(form_->Panel2->Visible());
  EXPECT_EQ(form_->b1->Caption(), "001 1 5");
  EXPECT_FALSE(laeuft);
  // A new press of Enter starts the next game.
  StartByKey();
  EXPECT_TRUE(laeuft);
  EXPECT_EQ(stufe, 1);
}

}  // namespace

namespace {

// The press path both ways share needs a field: a mouse press where the
// hand shows but no field's picture lies (the board's rim) counts nothing.
TEST_F(KeyTest, AMousePressOnNoFieldCountsNothing) {
  StartByKey();
  ASSERT_FALSE(computer);
  form_->quorl->SetCursor(100);  // the hand, left from a move over a field
  b->ClearSounds();
  form_->quorlMouseDown(form_->quorl, mbLeft, 0, 5, 134);  // form point (55, 204)
  EXPECT_EQ(punkte, 0);
  EXPECT_EQ(zug, 0);
  EXPECT_TRUE(b->Sounds().empty());
  EXPECT_TRUE(laeuft);
}

}  // namespace
