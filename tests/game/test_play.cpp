// Whole games in the real window on the virtual clock: the countdown, the
// computer's playback and its timing, the player's presses, the end
// displays and the stop button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "settings/FileKeys.h"
#include "ini/IniFile.h"
#include "base/SysUtils.h"
#include "tests/support/QuorlFixture.h"

using namespace Unit1;

namespace {

// A point on each field (field number order) that every skin's picture covers.
const TPoint kFieldPoint[5] = {{128, 146}, {245, 149}, {128, 262}, {244, 260}, {186, 203}};

class GameTest : public quorlx_test::QuorlTest {
 protected:
  void SetUp() override {
    QuorlTest::SetUp();
    Start();
    Application->ProcessMessages();
    b = backend_;
  }

  // Presses the start button and lets the countdown and the first
  // playback run; returns the tick count of the click.
  std::uint32_t StartGame() {
    b->AdvanceClock(1000);
    std::uint32_t t = b->Ticks();
    b->Click(306, 36);
    b->RunScript();
    return t;
  }

  // A press on field f (moving there first, as a hand does).
  void Press(int f, TMouseButton button = mbLeft) {
    b->Wait(10).Move(kFieldPoint[f].X, kFieldPoint[f].Y).Wait(10).Press(button).Release(button);
    b->RunScript();
  }

  // Repeats the whole sequence correctly.
  void RepeatSequence() {
    const std::vector<int> seq = folge;
    for (int f : seq) Press(f);
  }

  // Twelve levels and twelve presses of the thirteenth: 90 points, the
  // next press due wins.
  void PlayTo90() {
    for (int level = 1; level <= 12; ++level) RepeatSequence();
    for (int i = 0; i < 12; ++i) Press(folge[i]);
  }

  // The tones played since the sounds were last cleared: name and time.
  std::vector<std::pair<std::string, std::uint32_t>> Tones() const {
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const auto& s : b->Sounds()) {
      if (s.name != "KARTE" && s.name != "KLICK") out.push_back({s.name, s.time});
    }
    return out;
  }

  // What one presented frame showed, and when.
  struct Frame {
    std::uint32_t t;
    bool boardLit;  // the shield shows the bright board
    int field;      // the field image shown: its number; -1 none; 9 more than one
    bool stop, failure, win, list, options, computer, pointerShown;
    CursorHandle pointer;
    bool game, countdown, fiveFields;  // laeuft, "ACHTUNG" shown, viel
  };

  // Records every frame presented from now on in `frames`.
  void RecordFrames() {
    frames.clear();
    b->OnPresent([this] {
      Frame f{};
      f.t = b->Ticks();
      const TBitmap* d = form_->dunkel->Picture();
      const TBitmap* q = form_->quorl->Picture();
      f.boardLit = !d->Empty() && d->Width() == q->Width() && d->Height() == q->Height() &&
                   std::equal(d->Data(), d->Data() + static_cast<std::size_t>(d->Width()) * d->Height(), q->Data());
      f.field = -1;
      for (TImage* img : {form_->gruen, form_->rot, form_->gelb, form_->blau, form_->braun}) {
        if (img->Visible()) f.field = f.field < 0 ? img->Tag() : 9;
      }
      f.stop = form_->no->Visible();
      f.failure = form_->leider->Visible() && form_->falsch->Visible();
      f.win = form_->gew->Visible() && form_->gew2->Visible();
      f.list = form_->Panel2->Visible();
      f.options = form_->Panel1->Visible();
      f.computer = computer;
      f.pointerShown = b->CursorVisible();
      f.pointer = b->ShownCursor();
      f.game = laeuft;
      f.countdown = form_->achtung->Visible();
      f.fiveFields = viel;
      frames.push_back(f);
    });
  }

  // The times after t0 at which the board turned bright and dark again,
  // from the first turn to bright on.
  std::vector<std::uint32_t> Flashes(std::uint32_t t0) const {
    std::vector<std::uint32_t> out;
    bool lit = false;
    for (const Frame& f : frames) {
      if (f.t < t0 || f.boardLit == lit) continue;
      lit = f.boardLit;
      out.push_back(f.t - t0);
    }
    return out;
  }

  // The time of the first frame that shows something, or -1.
  template <class Pred>
  std::int64_t FirstFrame(Pred p) const {
    for (const Frame& f : frames) {
      if (p(f)) return f.t;
    }
    return -1;
  }

  HeadlessBackend* b = nullptr;
  std::vector<Frame> frames;
};

TEST_F(GameTest, TheCountdownThenTheFirstToneAndThePlayersTurn) {
  b->ClearSounds();
  std::uint32_t t0 = StartGame();
  auto tones = Tones();
  ASSERT_EQ(tones.size(), 1u);
  // 333 ms of rest, 1000 ms of "ACHTUNG", 620 ms of rest.
  EXPECT_EQ(tones[0].second - t0, 1953u);
  EXPECT_EQ(tones[0].first, "N" + std::to_string(folge[0] + 1));
  EXPECT_EQ(b->Sounds()[0].name, "KARTE");
  EXPECT_TRUE(b->Sounds()[0].async);
  // The player's turn.
  EXPECT_TRUE(laeuft);
  EXPECT_FALSE(computer);
  EXPECT_EQ(stufe, 1);
  EXPECT_EQ(zug, 0);
  EXPECT_FALSE(form_->dunkel->Visible());
  EXPECT_EQ(form_->LabelC->Caption(), "  Spieler");
  EXPECT_EQ(form_->level->Caption(), "Stufe 1");
  EXPECT_TRUE(form_->level->Visible());
  EXPECT_FALSE(form_->strt->Enabled());
  EXPECT_FALSE(form_->werk->Enabled());
  EXPECT_TRUE(form_->no->Visible());
}

TEST_F(GameTest, GapsBetweenTonesFollowTheSpeedMode) {
  // From one tone's start to the next: the computer's light, then the gap,
  // in the 2nd, 3rd and 4th computer turn of a game.
  struct Case {
    std::uint8_t mode;
    std::uint32_t lit;
    std::uint32_t gap[3];
  };
  const Case cases[] = {
      {0, 325, {466, 466, 466}},  // "Langsam"
      {1, 275, {360, 320, 280}},  // "Dynamik": 40 ms less in every turn
      {2, 225, {120, 120, 120}},  // "Schnell"
      // A mode out of range read from the file: the light of "Langsam", the
      // gap of "Dynamik" without its speed-up.
      {7, 325, {440, 440, 440}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    Stop();
    Start();
    b = backend_;
    schnell = c.mode;
    form_->opt();
    // The second game of a program run starts as slow as the first.
    for (int game = 1; game <= (c.mode == 1 ? 2 : 1); ++game) {
      SCOPED_TRACE("game " + std::to_string(game));
      StartGame();
      for (int turn = 2; turn <= 4; ++turn) {
        b->ClearSounds();
        RepeatSequence();  // the last press plays the next turn
        auto tones = Tones();
        ASSERT_EQ(tones.size(), static_cast<std::size_t>(2 * turn - 1)) << "turn " << turn;
        const std::size_t first = static_cast<std::size_t>(turn - 1);  // the player's tones come first
        // The last press of a level hands over after 175 ms of light and 1000 ms of pause.
        EXPECT_EQ(tones[first].second - tones[first - 1].second, 175u + 1000u) << "turn " << turn;
        for (std::size_t i = first + 1; i < tones.size(); ++i) {
          EXPECT_EQ(tones[i].second - tones[i - 1].second, c.lit + c.gap[turn - 2]) << "turn " << turn;
        }
      }
      b->Click(463, 36);  // stopped
      b->RunScript();
    }
  }
}

// The least time in which a score can be played, by which the keeper
// judges a player's entries, is what the game itself takes at its fastest
// speed with every press made the moment the rules take it: from the click
// on Start to the end of the press that scores. Worked out by hand from
// the timings: 1 point 1953 + 225 + 175 ms; 3 points 1953 + (225 + 175 +
// 1000) + (345 + 225 + 2 x 175) ms; 91 points 59,713 ms.
TEST_F(GameTest, TheLeastTimeOfEachScoreIsTheFastestGamesTime) {
  schnell = 2;
  form_->opt();
  const std::uint32_t click = StartGame();
  const std::map<int, long long> byHand = {{1, 2353}, {3, 4273}, {91, 59713}};
  for (int score = 1; score <= 91; ++score) {
    const TPoint p = kFieldPoint[folge[zug]];
    const long long at = b->Ticks() - click;
    b->Move(p.X, p.Y).Press().Release();
    b->RunScript();
    ASSERT_EQ(punkte, score);
    EXPECT_EQ(LeastPlayMs(score), at + 175) << score << " points";
    if (byHand.count(score)) { EXPECT_EQ(LeastPlayMs(score), byHand.at(score)) << score << " points"; }
  }
}

TEST_F(GameTest, AWrongPressShowsTheMarkerTheDueFieldAndEndsTheGame) {
  StartGame();
  const int due = folge[0];
  const int wrong = (due + 1) % 4;
  b->ClearSounds();
  RecordFrames();
  Press(wrong);
  auto& s = b->Sounds();
  ASSERT_GE(s.size(), 2u);
  EXPECT_EQ(s[0].name, "ERR");
  EXPECT_FALSE(s[0].async);
  EXPECT_EQ(s[1].name, "ENDEX");
  EXPECT_TRUE(s[1].async);
  EXPECT_EQ(s[1].time - s[0].time, s[0].durationMs);  // ERR is heard to its end first
  EXPECT_EQ(punkte, 0);
  // After the display: the idle window again.
  EXPECT_FALSE(laeuft);
  EXPECT_TRUE(abbruch);
  EXPECT_TRUE(form_->strt->Enabled());
  EXPECT_TRUE(form_->werk->Enabled());
  EXPECT_FALSE(form_->no->Visible());
  EXPECT_FALSE(form_->schild->Visible());
  EXPECT_FALSE(form_->leider->Visible());
  EXPECT_EQ(form_->LabelC->Caption(), "Am Zug?");
  EXPECT_EQ(form_->pu->Caption(), "0");
  EXPECT_TRUE(form_->dunkel->Visible());
  // The marker stood on the pressed field.
  const TPoint marker[4] = {{107, 125}, {224, 128}, {107, 241}, {223, 239}};
  EXPECT_EQ(form_->schild->Left(), marker[wrong].X);
  EXPECT_EQ(form_->schild->Top(), marker[wrong].Y);

  // The display as it was shown: after the error sound the board flashes
  // three times, "LEIDER" and "FALSCH" stand for 2400 ms, then the best list.
  const std::uint32_t t0 = s[0].time + s[0].durationMs;
  EXPECT_EQ(Flashes(t0), (std::vector<std::uint32_t>{0, 125, 250, 375, 500, 625}));
  EXPECT_EQ(FirstFrame([](const Frame& f) { return f.failure; }), t0 + 750);
  EXPECT_EQ(FirstFrame([](const Frame& f) { return f.list; }), t0 + 750 + 2400);
  EXPECT_TRUE(form_->Panel2->Visible());
  EXPECT_EQ(form_->nam->Caption(), "0 Punkte reichen nicht");
  for (const Frame& f : frames) {
    if (f.t < t0 || f.list) continue;
    EXPECT_EQ(f.field, due) << "at " << f.t - t0;  // the due field is lit, not the pressed one
    EXPECT_FALSE(f.stop) << "at " << f.t - t0;
  }
}

TEST_F(GameTest, TheWholeWayTo91PointsWinsAndAStopDoesNotCutTheDisplayShort) {
  StartGame();
  PlayTo90();
  ASSERT_EQ(punkte, 90);
  b->ClearSounds();
  RecordFrames();
  // The 91st press, and the stop button pressed during the display.
  const TPoint p = kFieldPoint[folge[12]];
  b->Wait(10).Move(p.X, p.Y).Wait(10).Press().Release().Wait(1500).Click(463, 36);
  const std::uint32_t press = b->ScriptTime() - 1500;
  b->RunScript();
  EXPECT_EQ(punkte, 91);
  EXPECT_EQ(folge.size(), 13u);  // no 14th item was drawn
  EXPECT_FALSE(laeuft);
  EXPECT_FALSE(form_->gew->Visible());
  EXPECT_EQ(form_->pu->Caption(), "0");

  // The field's 175 ms, 50 ms more, then the win sound and nine flashes.
  ASSERT_EQ(SoundsNamed("GEWO"), 1);
  const std::uint32_t t0 = press + 175 + 50;
  std::vector<std::uint32_t> flashes;
  for (std::uint32_t k = 0; k < 9; ++k) flashes.insert(flashes.end(), {250 * k, 250 * k + 125});
  EXPECT_EQ(Flashes(t0), flashes);
  for (const auto& snd : b->Sounds()) {
    if (snd.name == "GEWO") { EXPECT_EQ(snd.time, t0); }
  }
  EXPECT_EQ(FirstFrame([](const Frame& f) { return f.win; }), t0);
  // The stop is heard, but the display runs to its end and opens the list,
  // which takes the 91 points.
  ASSERT_EQ(SoundsNamed("KARTE"), 1);
  EXPECT_EQ(FirstFrame([](const Frame& f) { return f.list; }), t0 + 2250 + 1333);
  EXPECT_TRUE(form_->Panel2->Visible());
  EXPECT_TRUE(form_->Edit1->Visible());
  EXPECT_EQ(form_->b1->Caption(), "091");
  // The stop button stays until the stop.
  for (const Frame& f : frames) {
    if (f.t >= t0 && f.t < press + 1500) { EXPECT_TRUE(f.stop) << "at " << f.t - t0; }
  }
}

// For a player who asked for less motion the win display's board stands
// lit for the time it would flash and goes dark for the last phase; the
// display keeps its length, and the failure display flashes as before.
TEST_F(GameTest, WithLessMotionTheWinBoardStandsLitForTheTimeItWouldFlash) {
  b->SetReducedMotion(true);
  StartGame();
  for (int level = 1; level <= 12; ++level) RepeatSequence();
  for (int i = 0; i < 12; ++i) Press(folge[i]);
  RecordFrames();
  const TPoint p = kFieldPoint[folge[12]];
  b->Wait(10).Move(p.X, p.Y).Wait(10).Press().Release();
  const std::uint32_t t0 = b->ScriptTime() + 175 + 50;
  b->RunScript();
  ASSERT_EQ(punkte, 91);
  EXPECT_EQ(Flashes(t0), (std::vector<std::uint32_t>{0, 2125}));
  EXPECT_EQ(FirstFrame([](const Frame& f) { return f.list; }), t0 + 2250 + 1333);
  form_->ok2Click(form_->ok2);

  StartGame();
  RecordFrames();
  Press((folge[0] + 1) % 4);
  std::size_t turns = 0;
  for (std::size_t i = 1; i < frames.size(); ++i) turns += frames[i].boardLit != frames[i - 1].boardLit;
  EXPECT_EQ(turns, 6u);  // three flashes, lit and dark
}

// While an end display runs, Start does not act, by mouse or key, not even
// after a stop during the win display (which ends the game at once; no key
// acts during a display, the stop key neither): the
// display runs to its end and opens the list for the score it showed, and
// then Start acts again.
TEST_F(GameTest, AStartDuringAnEndDisplayDoesNotActAndTheListTakesTheScore) {
  struct Case {
    const char* what;
    bool win;
    bool byKey;
    int points;
    const char* row;
  };
  const Case cases[] = {
      {"win, stop and start by the mouse", true, false, 91, "091"},
      {"win, stop and start by the keys", true, true, 91, "091"},
      {"loss, start by the mouse", false, false, 1, "001"},
      {"loss, Escape and start by the keys", false, true, 1, "001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stop();
    Start();
    b = backend_;
    StartGame();
    if (c.win) {
      PlayTo90();
    } else {
      RepeatSequence();
    }
    const std::size_t items = folge.size();
    // The game's last press, then a stop and two starts while the display
    // runs (the failure display has no stop button: its place is the close
    // button's, which only the keys may aim at).
    const int f = c.win ? folge[zug] : (folge[zug] + 1) % 4;
    b->Wait(10).Move(kFieldPoint[f].X, kFieldPoint[f].Y).Wait(10).Press().Release().Wait(1500);
    if (c.byKey) b->Key(VK_ESCAPE).Wait(100).Key(VK_RETURN).Wait(300).Key(VK_SPACE);
    else if (c.win) b->Click(463, 36).Wait(100).Click(306, 36).Wait(300).Click(306, 36);
    else b->Wait(100).Click(306, 36).Wait(300).Click(306, 36);
    b->ClearSounds();
    b->RunScript();
    EXPECT_EQ(punkte, c.points);
    EXPECT_EQ(folge.size(), items);
    EXPECT_FALSE(laeuft);
    // No start's click sound, no "ACHTUNG", no tone of a new game.
    // The stop button's sound; the keys, Escape too, act on nothing then.
    EXPECT_EQ(SoundsNamed("KARTE"), c.win && !c.byKey ? 1 : 0);
    EXPECT_FALSE(form_->achtung->Visible());
    EXPECT_EQ(form_->LabelC->Caption(), "Am Zug?");
    ASSERT_TRUE(form_->Panel2->Visible());
    EXPECT_EQ(form_->nam->Caption(), "Gib deinen Namen ein");
    EXPECT_EQ(form_->b1->Caption(), c.row);
    // Behind the list the window is idle, and Start acts again.
    EXPECT_TRUE(form_->strt->Enabled());
  }
}

// A stop while a field of the playback is lit, then a start in the gap
// after it: the stopped playback returns first, and the start then runs a
// game of its own, from its first level, whatever the stopped one held.
TEST_F(GameTest, AStartInTheGapAfterAStopDuringThePlaybackStartsAFreshGame) {
  struct Case {
    bool byKey;
    std::uint32_t stop;
    std::uint32_t start;
  };
  // `stop`: ms into the lit 325 ms of the playback's first field;
  // `start`: ms into the 466 ms gap after it ("Langsam").
  const Case cases[] = {
      {true, 20, 10}, {true, 160, 200}, {true, 300, 450}, {false, 20, 450}, {false, 160, 10}, {false, 300, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.byKey ? "keys" : "mouse") + ", stop at " + std::to_string(c.stop) + ", start at " +
                 std::to_string(c.start));
    Stop();
    Start();
    b = backend_;
    StartGame();
    // Level 1 passed: its last press plays level 2, two fields, the first
    // lit 1175 ms after the press (175 ms of its light, 1000 ms of pause).
    const TPoint p = kFieldPoint[folge[0]];
    b->Wait(10).Move(p.X, p.Y).Wait(10).Press().Release();
    const std::uint32_t lit = b->ScriptTime() + 175 + 1000;
    b->At(lit + c.stop);
    if (c.byKey) b->Key(VK_ESCAPE);
    else b->Click(463, 36);
    b->At(lit + 325 + c.start);
    if (c.byKey) b->Key(VK_RETURN);
    else b->Click(306, 36);
    b->ClearSounds();
    RecordFrames();
    b->RunScript();
    // The new game began when the gap ended, the first point where input
    // is handled, and played one field after its countdown.
    const std::uint32_t started = lit + 325 + 466;
    std::vector<std::pair<std::string, std::uint32_t>> tones;
    for (const auto& t : Tones()) {
      if (t.second > lit) tones.push_back(t);  // after the stopped game's lit field
    }
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_EQ(tones[0].second, started + 1953);
    EXPECT_EQ(SoundsNamed("KARTE"), 2);  // the stop's and the start's
    EXPECT_EQ(folge.size(), 1u);
    EXPECT_EQ(stufe, 1);
    EXPECT_EQ(zug, 0);
    EXPECT_TRUE(laeuft);
    EXPECT_FALSE(computer);
    EXPECT_EQ(form_->level->Caption(), "Stufe 1");
    EXPECT_EQ(tones[0].first, "N" + std::to_string(folge[0] + 1));
    // From the stop to the new game's first tone no field was shown: not
    // the stopped game's second one.
    for (const Frame& f : frames) {
      if (f.t >= lit + 325 && f.t < started + 1953) { EXPECT_EQ(f.field, -1) << "at " << f.t - lit; }
    }
    // Its one field, pressed, scores 1 and completes level 1.
    Press(folge[0]);
    EXPECT_EQ(SoundsNamed("ERR"), 0);
    EXPECT_EQ(punkte, 1);
    EXPECT_EQ(stufe, 2);
    EXPECT_EQ(folge.size(), 2u);
    EXPECT_EQ(form_->level->Caption(), "Stufe 2");
  }
}

// Every order of input around a game that was stopped or has ended, and
// while a panel is open: Start, Enter once or twice, Start and then the
// options, the list or a close, at several moments. A start that waited
// for a stopped loop to return acts only where Start could be clicked
// then, and one at most: never a game under a panel, never a second game
// after the player stopped the first, no option changed while a game runs,
// and a close always ends the program.
TEST_F(GameTest, OneGameAtATimeForEveryOrderOfInput) {
  enum Situation { PlaybackStop, CountdownStop, Loss, Win, NameEntry, OptionsOpen };
  enum Input { StartClick, EnterOnce, EnterTwice, StartOptions, StartList, StartClose };
  const char* const situationNames[] = {"stop in the playback", "stop in the countdown", "the loss display",
                                        "the win display",      "the name entry",        "the options open"};
  const char* const inputNames[] = {"Start", "Enter", "Enter twice", "Start, options", "Start, list", "Start, close"};
  struct Row {
    Situation situation;
    std::vector<std::uint32_t> offsets;  // ms after the situation's moment
    int games[6];                        // new games for each input; -1: the program ends
  };
  // Stop in the playback: the stop while the first field of level 2 is lit,
  // the input in the 466 ms gap after it, the loop still unwinding. Stop in
  // the countdown: at 500 ms into it, the input after it. The displays:
  // from their first step on. Start waits for the stopped loop, and acts
  // only when no panel was opened meanwhile.
  const Row rows[] = {
      {PlaybackStop, {10, 200, 340}, {1, 1, 1, 0, 0, -1}}, {CountdownStop, {100, 400, 700}, {1, 1, 1, 1, 1, -1}},
      {Loss, {300, 1500, 3000}, {0, 0, 0, 0, 0, -1}},      {Win, {500, 2500, 3400}, {0, 0, 0, 0, 0, -1}},
      {NameEntry, {100, 600}, {0, 0, 0, 0, 0, -1}},        {OptionsOpen, {100}, {0, 0, 0, 0, 0, -1}},
  };
  for (const Row& row : rows) {
    for (int input = StartClick; input <= StartClose; ++input) {
      for (std::uint32_t offset : row.offsets) {
        SCOPED_TRACE(std::string(situationNames[row.situation]) + ", " + inputNames[input] + ", at " +
                     std::to_string(offset));
        Stop();
        Start();
        b = backend_;
        Application->ProcessMessages();
        std::uint32_t moment = 0;
        switch (row.situation) {
          case PlaybackStop: {
            StartGame();
            const TPoint p = kFieldPoint[folge[0]];
            b->Wait(10).Move(p.X, p.Y).Wait(10).Press().Release();
            const std::uint32_t lit = b->ScriptTime() + 175 + 1000;
            b->At(lit + 160).Click(463, 36);
            moment = lit + 325;
            break;
          }
          case CountdownStop:
            b->AdvanceClock(1000);
            b->Click(306, 36).Wait(500).Click(463, 36);
            moment = b->ScriptTime();
            break;
          case Loss:
          case Win: {
            StartGame();
            if (row.situation == Win) {
              PlayTo90();
            } else {
              RepeatSequence();  // 1 point: the list asks for a name
            }
            const int f = row.situation == Win ? folge[zug] : (folge[zug] + 1) % 4;
            b->Wait(10).Move(kFieldPoint[f].X, kFieldPoint[f].Y).Wait(10).Press().Release();
            moment = b->ScriptTime();
            break;
          }
          case NameEntry: {
            StartGame();
            RepeatSequence();
            Press((folge[zug] + 1) % 4);
            ASSERT_TRUE(form_->Edit1->Visible());
            moment = b->ScriptTime();
            break;
          }
          case OptionsOpen:
            ClickOn(form_->werk);
            ASSERT_TRUE(form_->Panel1->Visible());
            moment = b->Ticks();
            break;
        }
        b->At(moment + offset);
        switch (input) {
          case StartClick: b->Click(306, 36); break;
          case EnterOnce: b->Key(VK_RETURN); break;
          case EnterTwice: b->Key(VK_RETURN).Wait(50).Key(VK_RETURN); break;
          case StartOptions: b->Click(306, 36).Wait(100).Click(358, 36); break;
          case StartList: b->Click(306, 36).Wait(100).Click(393, 36); break;
          case StartClose: b->Click(306, 36).Wait(100).Close(); break;
        }
        const std::uint32_t last = b->ScriptTime();
        // On the options panel, should it be open: five fields, then ok.
        if (input == StartOptions) b->At(last + 1000).Click(201, 197).Wait(300).Click(250, 329);
        // Escape in the countdown of the game the input started: no start
        // that waited meanwhile starts another.
        b->At(last + 1500).Key(VK_ESCAPE);
        b->Wait(4000).Move(10, 380);  // time for a second game's countdown and first field
        const bool fiveBefore = viel;
        RecordFrames();
        b->RunScript();

        const int expected = row.games[input];
        if (expected < 0) {
          EXPECT_TRUE(Application->Terminated());
          EXPECT_TRUE(b->Destroyed());
          continue;
        }
        EXPECT_FALSE(Application->Terminated());
        int games = 0;
        bool countdown = false, optionChanged = false, fiveFields = fiveBefore, inGame = false;
        for (const Frame& f : frames) {
          EXPECT_FALSE(f.game && (f.list || f.options)) << "a game under a panel at " << f.t - moment;
          if (f.countdown && !countdown && f.t >= moment) ++games;
          countdown = f.countdown;
          if (inGame && f.game && f.fiveFields != fiveFields) optionChanged = true;
          inGame = f.game;
          fiveFields = f.fiveFields;
        }
        EXPECT_EQ(games, expected);
        EXPECT_FALSE(optionChanged);
        EXPECT_FALSE(laeuft) << "a game after the player stopped it";
        if (row.situation == Loss || row.situation == Win || row.situation == NameEntry) {
          // The list as it opened, its name field empty.
          EXPECT_TRUE(form_->Panel2->Visible());
          EXPECT_TRUE(form_->Edit1->Visible());
          EXPECT_EQ(form_->Edit1->Text(), "");
        }
      }
    }
  }
}

// A click on the stop button while the win display's board flashes stops
// the game at once, as the stop button does; one in its last sleep, when
// the display ends the game itself and hides the button, comes too late:
// nothing acts behind the list that opens then.
TEST_F(GameTest, AStopClickInTheWinDisplaysLastSleepDoesNothingBehindTheList) {
  StartGame();
  PlayTo90();
  const int f = folge[zug];
  b->Wait(10).Move(kFieldPoint[f].X, kFieldPoint[f].Y).Wait(10).Press().Release();
  const std::uint32_t press = b->ScriptTime();
  const std::uint32_t listOpens = press + 175 + 50 + 2250 + 1333;
  b->At(listOpens - 600).Click(463, 36);
  b->ClearSounds();
  b->RunScript();
  ASSERT_TRUE(form_->Panel2->Visible());
  EXPECT_EQ(form_->b1->Caption(), "091");
  EXPECT_EQ(SoundsNamed("KARTE"), 0) << "the stop ran behind the list";
  EXPECT_TRUE(form_->Edit1->Focused());
}

// A field key held down through the failure or the win display, the
// keyboard repeating it and the text it types: the list opens with an
// empty name field, the repeats that follow type nothing, and the keys
// pressed anew after its release type the name, that key too.
TEST_F(GameTest, AKeyHeldThroughAnEndDisplayTypesNothingIntoTheName) {
  for (bool win : {false, true}) {
    SCOPED_TRACE(win ? "win" : "loss");
    Stop();
    Start();
    b = backend_;
    std::filesystem::remove(File());
    StartGame();
    if (win) {
      PlayTo90();
    } else {
      RepeatSequence();
    }
    const int f = win ? folge[zug] : (folge[zug] + 1) % 4;
    const int vk = VK_0 + f + 1;
    const std::string digit = std::to_string(f + 1);
    // The press, then the keyboard's repeats every 40 ms after 500 ms, for 6 s.
    b->Wait(10).Key(vk).Type(digit, vk).Wait(500);
    for (int t = 500; t < 6000; t += 40) b->Key(vk, 0, true).Type(digit, vk, true).Wait(40);
    b->Wait(200).Key(vk).Type(digit, vk);
    for (const char* c : {"z", "o", "e"}) b->Wait(100).Type(c, c[0]);
    b->RunScript();
    ASSERT_TRUE(form_->Panel2->Visible());
    EXPECT_EQ(form_->Edit1->Text(), digit + "zoe");
    b->Wait(100).Key(VK_RETURN);
    b->RunScript();
    EXPECT_FALSE(form_->Panel2->Visible());
    EXPECT_EQ(TIniFile(File().string()).ReadString("Beste", "b1", ""), (win ? "091 " : "001 ") + digit + "zoe");
  }
}

// While an end display runs and until its list is open, no button opens
// another panel and no key typed meanwhile reaches the name field: the
// list opens on top with the game's score and an empty name field, and
// nothing is saved before the player types a name and confirms it.
TEST_F(GameTest, DuringAnEndDisplayNeitherTheOptionsNorKeysReachTheList) {
  enum Input { OptionsAfterStop, ListButton, Digits, DigitsAndEnter };
  struct Case {
    bool win;
    Input input;
  };
  const Case cases[] = {
      {true, OptionsAfterStop},  {true, ListButton},  {true, Digits},  {true, DigitsAndEnter},
      {false, OptionsAfterStop}, {false, ListButton}, {false, Digits}, {false, DigitsAndEnter},
  };
  auto digits = [](HeadlessBackend* h, bool enter) {
    for (int d = 1; d <= 3; ++d) h->Key(VK_0 + d).Type(std::to_string(d)).Wait(30);
    if (enter) h->Key(VK_RETURN);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.win ? "win" : "loss") + ", input " + std::to_string(c.input));
    Stop();
    Start();
    b = backend_;
    StartGame();
    std::filesystem::remove(File());
    if (c.win) {
      PlayTo90();
    } else {
      RepeatSequence();  // 1 point, placed on the empty list
    }
    const int f = c.win ? folge[zug] : (folge[zug] + 1) % 4;
    b->Wait(10).Move(kFieldPoint[f].X, kFieldPoint[f].Y).Wait(10).Press().Release();
    const std::uint32_t press = b->ScriptTime();
    if (c.input == OptionsAfterStop) {
      b->At(press + 600).Key(VK_ESCAPE);
      b->At(press + 1000).Click(358, 36);
    } else if (c.input == ListButton) {
      b->At(press + 1000).Click(393, 36);
    } else {
      // Some while the board flashes, some in the display's last sleep.
      b->At(press + 700);
      digits(b, false);
      b->At(press + (c.win ? 3000 : 2500));
      digits(b, c.input == DigitsAndEnter);
    }
    b->ClearSounds();
    RecordFrames();
    b->RunScript();
    // Nothing covered the display before its end, when its list opened.
    const std::uint32_t err = c.win ? 0 : b->Sounds().front().durationMs;
    const std::uint32_t end = c.win ? press + 175 + 50 + 2250 + 1333 : press + err + 750 + 2400;
    EXPECT_EQ(FirstFrame([&](const Frame& f) { return f.list || f.options; }), end);
    EXPECT_TRUE(form_->Panel2->Visible() && form_->Edit1->Visible());
    if (!form_->Panel2->Visible() || !form_->Edit1->Visible()) continue;  // the other cases still run
    EXPECT_FALSE(form_->Panel1->Visible());
    EXPECT_EQ(form_->Label1->Parent(), form_->Panel2);  // the title above the list
    EXPECT_EQ(form_->nam->Caption(), "Gib deinen Namen ein");
    EXPECT_EQ(form_->b1->Caption(), c.win ? "091" : "001");
    EXPECT_EQ(form_->Edit1->Text(), "");
    EXPECT_TRUE(quorlx_test::SectionLines(quorlx_test::ReadText(File()), "Beste").empty());
    b->Wait(100).Type("zoe").Key(VK_RETURN);
    b->RunScript();
    EXPECT_FALSE(form_->Panel2->Visible());
    TIniFile ini(File().string());
    EXPECT_EQ(ini.ReadString("Beste", "b1", ""), c.win ? "091 Zoe" : "001 Zoe");
  }
}

// A click on the close or the minimise button during the failure display's
// sleep reaches that button when the sleep is over, though the best list
// covers it by then: the close ends the program after its sound, the
// minimise minimises and the game goes on to its list.
TEST_F(GameTest, AClickOnTheWindowsButtonsDuringTheLossSleepActsAtItsEnd) {
  for (bool close : {true, false}) {
    SCOPED_TRACE(close ? "close" : "minimise");
    Stop();
    Start();
    b = backend_;
    StartGame();
    const int f = (folge[0] + 1) % 4;
    b->Wait(10).Move(kFieldPoint[f].X, kFieldPoint[f].Y).Wait(10).Press().Release();
    const std::uint32_t press = b->ScriptTime();
    TPictBtn* button = close ? form_->aus : form_->mini;
    const TPoint o = button->WindowOrigin();
    b->At(press + 2000).Click(o.X + button->Width() / 2, o.Y + button->Height() / 2);
    b->ClearSounds();
    b->RunScript();
    // The error sound, the flashing, then the 2400 ms of "LEIDER".
    const auto& s = b->Sounds();
    ASSERT_FALSE(s.empty());
    ASSERT_EQ(s[0].name, "ERR");
    EXPECT_EQ(s[0].time, press);
    const std::uint32_t sleepEnd = press + s[0].durationMs + 750 + 2400;
    EXPECT_EQ(s.back().name, "KARTE");
    EXPECT_FALSE(s.back().async);
    EXPECT_EQ(s.back().time, sleepEnd);
    if (close) {
      EXPECT_TRUE(Application->Terminated());
      EXPECT_TRUE(b->Destroyed());
      EXPECT_EQ(b->Ticks(), sleepEnd + s.back().durationMs);
    } else {
      EXPECT_FALSE(Application->Terminated());
      EXPECT_TRUE(b->Minimized());
      EXPECT_TRUE(form_->Panel2->Visible());
      EXPECT_FALSE(laeuft);
    }
  }
}

TEST_F(GameTest, PressesWhileAFieldIsLitAreDroppedAndOtherButtonsCount) {
  StartGame();
  RepeatSequence();  // level 1 complete; level 2 is being played back inside that press
  ASSERT_EQ(stufe, 2);
  // A right press counts like a left one; a second press 50 ms later,
  // while the first field is lit, is dropped.
  b->Wait(10).Move(kFieldPoint[folge[0]].X, kFieldPoint[folge[0]].Y).Wait(10).Press(mbRight).Release(mbRight);
  b->Wait(50).Press().Release();
  b->ClearSounds();
  b->RunScript();
  EXPECT_TRUE(laeuft);
  EXPECT_EQ(zug, 1);
  EXPECT_EQ(punkte, 2);
  ASSERT_EQ(Tones().size(), 1u);  // one tone, and no error sound
  // The middle button presses too: the level is complete.
  Press(folge[1], mbMiddle);
  EXPECT_EQ(punkte, 3);
  EXPECT_EQ(stufe, 3);
}

// Where the hover rule shows no hand, a press does nothing, with any
// number of fields: the centre of a four-field game, under the ring; and
// an outer field's corner inside the centre field's bounds, which counts
// for the centre field alone.
TEST_F(GameTest, PointsThatAreNoFieldNeitherShowTheHandNorPress) {
  struct Case {
    bool five;
    TPoint p;
    const char* what;
  };
  const Case cases[] = {
      {false, {186, 203}, "the centre with four fields"},
      {true, {224, 168}, "the red field's corner inside the brown field's bounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stop();
    Start();
    b = backend_;
    viel = c.five;
    form_->opt();
    StartGame();
    b->ClearSounds();
    b->Wait(10).Move(c.p.X, c.p.Y);
    b->RunScript();
    EXPECT_EQ(b->ShownCursor(), Screen->Cursors(99));
    for (TMouseButton button : {mbLeft, mbRight}) {
      b->Wait(10).Press(button).Release(button);
      b->RunScript();
    }
    EXPECT_TRUE(b->Sounds().empty());
    EXPECT_TRUE(laeuft);
    EXPECT_EQ(zug, 0);
    EXPECT_EQ(punkte, 0);
  }
}

// The pointer hides while a pressed field is lit and stays during the
// computer's playback; when a level is complete the shield covers the board
// and the pointer resting on a field turns from the hand to the arrow.
TEST_F(GameTest, ThePointerHidesForAPressAndLeavesTheHandWhenTheShieldCovers) {
  StartGame();
  RecordFrames();
  const std::uint32_t press = b->ScriptTime() + 20;
  Press(folge[0]);  // completes level 1; level 2 is played inside the press
  ASSERT_EQ(stufe, 2);
  const std::uint32_t firstTone = Tones().back().second - (325 + 466);
  bool pressLit = false, playbackLit = false, pause = false;
  for (const Frame& f : frames) {
    if (f.t < press) continue;
    if (f.field >= 0 && !f.computer) {
      pressLit = true;
      EXPECT_FALSE(f.pointerShown) << "at " << f.t - press;
    } else if (f.field >= 0) {
      playbackLit = true;
      EXPECT_TRUE(f.pointerShown) << "at " << f.t - press;
    } else if (f.computer && f.t < firstTone) {
      pause = true;
      EXPECT_TRUE(f.pointerShown) << "at " << f.t - press;
      EXPECT_EQ(f.pointer, Screen->Cursors(99)) << "at " << f.t - press;
    }
  }
  EXPECT_TRUE(pressLit && playbackLit && pause);
}

// The tone of each field in each tone set.
TEST_F(GameTest, EachFieldSoundsItsToneOfTheChosenSet) {
  struct Case {
    std::uint8_t hund;
    const char* names[5];
  };
  const Case cases[] = {
      {0, {"N1", "N2", "N3", "N4", "N5"}},
      {1, {"H1", "H2", "H3", "H4", "H5"}},
      {2, {"K1", "K2", "K3", "K4", "K5"}},
      {9, {"K1", "K2", "K3", "K4", "K5"}},  // any other value: the bell
  };
  for (const Case& c : cases) {
    hund = c.hund;
    for (int f = 0; f < 5; ++f) {
      b->ClearSounds();
      form_->ton(f);
      ASSERT_EQ(b->Sounds().size(), 1u) << int(c.hund) << " field " << f;
      EXPECT_EQ(SoundsNamed(c.names[f]), 1) << int(c.hund) << " field " << f;
      EXPECT_TRUE(b->Sounds()[0].async);
    }
  }
}

// Five fields, chosen on the options panel: the computer draws the brown
// centre field and lights it with its tone, and the player presses it like
// any field, with the mouse on the centre and, in a second game, with the
// key 5; every press of it scores a point.
TEST_F(GameTest, WithFiveFieldsTheBrownFieldIsDrawnShownAndPressedLikeAnyOther) {
  ClickOn(form_->werk);
  ClickOn(form_->schfarb);
  ClickOn(form_->ok);
  ASSERT_FALSE(form_->Panel1->Visible());
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "by the keys" : "by the mouse");
    auto press = [&](int f) {
      if (byKey) b->Wait(20).Key(VK_0 + f + 1);
      else b->Wait(10).Move(kFieldPoint[f].X, kFieldPoint[f].Y).Wait(10).Press().Release();
      b->RunScript();
    };
    RecordFrames();
    StartGame();
    // Level by level until the computer has drawn the brown field.
    while (std::count(folge.begin(), folge.end(), 4) == 0) {
      ASSERT_LT(stufe, 12) << "no brown field drawn in a game of twelve levels";
      const std::vector<int> seq = folge;
      for (int f : seq) press(f);
    }
    const int level = stufe;
    ASSERT_EQ(punkte, level * (level - 1) / 2);
    // The computer's turn lit it with its tone.
    EXPECT_NE(FirstFrame([](const Frame& f) { return f.computer && f.field == 4; }), -1);
    EXPECT_GE(SoundsNamed("N5"), 1);
    // The player repeats the level, the brown field among it.
    b->ClearSounds();
    RecordFrames();
    const std::vector<int> seq = folge;
    for (std::size_t i = 0; i < seq.size(); ++i) {
      press(seq[i]);
      if (seq[i] == 4) { EXPECT_EQ(punkte, level * (level - 1) / 2 + static_cast<int>(i) + 1) << "item " << i; }
    }
    EXPECT_EQ(SoundsNamed("ERR"), 0);
    EXPECT_EQ(punkte, level * (level + 1) / 2);
    EXPECT_EQ(stufe, level + 1);  // the level was complete and the next one played
    EXPECT_NE(FirstFrame([](const Frame& f) { return !f.computer && f.field == 4; }), -1);
    EXPECT_GE(SoundsNamed("N5"), std::count(seq.begin(), seq.end(), 4));
    b->Click(463, 36);  // stopped
    b->RunScript();
  }
}

TEST_F(GameTest, APointerRestingOnAFieldPressesWithoutMoving) {
  b->AdvanceClock(1000);
  // The pointer comes to rest on the green field during the countdown,
  // while the shield still covers the board.
  b->Click(306, 36).Wait(500).Move(kFieldPoint[0].X, kFieldPoint[0].Y);
  b->RunScript();
  ASSERT_FALSE(computer);
  EXPECT_EQ(form_->quorl->Cursor(), 100);  // the hand, without a move of the user's
  EXPECT_EQ(b->ShownCursor(), Screen->Cursors(100));
  b->ClearSounds();
  b->Wait(10).Press().Release();
  b->RunScript();
  // The press was judged: right, or wrong with the error sound.
  if (folge[0] == 0) {
    EXPECT_EQ(punkte, 1);
  } else {
    ASSERT_FALSE(b->Sounds().empty());
    EXPECT_EQ(b->Sounds()[0].name, "ERR");
  }
}

TEST_F(GameTest, TheStopButtonEndsTheGameAtOnce) {
  StartGame();
  b->ClearSounds();
  b->Click(463, 36);  // `no` lies over the close button
  b->RunScript();
  EXPECT_FALSE(laeuft);
  EXPECT_TRUE(form_->strt->Enabled());
  EXPECT_FALSE(form_->no->Visible());
  EXPECT_EQ(form_->pu->Caption(), "0");
  ASSERT_EQ(b->Sounds().size(), 1u);
  EXPECT_EQ(b->Sounds()[0].name, "KARTE");
}

// A stop or a close while the player's pressed field is lit ends the game
// there: the press does not count, no turn is handed over, no tone follows,
// and the idle display stays.
TEST_F(GameTest, AStopOrCloseDuringThePlayersLitFieldEndsThePressThere) {
  struct Case {
    const char* what;
    bool lastPressOfLevel;
    bool close;
    int points;
  };
  const Case cases[] = {
      {"stop, the level's last press", true, false, 0},
      {"stop, a press within the level", false, false, 1},
      {"close, the level's last press", true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stop();
    Start();
    b = backend_;
    StartGame();
    if (!c.lastPressOfLevel) RepeatSequence();  // level 2: two presses, the first is judged
    const std::size_t items = folge.size();
    const TPoint at = kFieldPoint[folge[0]];
    b->ClearSounds();
    b->Wait(10).Move(at.X, at.Y).Wait(10).Press().Release().Wait(50);
    if (c.close) b->Close();
    else b->Click(463, 36);
    b->RunScript();
    EXPECT_EQ(Tones().size(), 1u);  // the press's own tone only
    EXPECT_EQ(folge.size(), items);
    EXPECT_EQ(punkte, c.points);
    EXPECT_FALSE(computer);
    EXPECT_EQ(Application->Terminated(), c.close);
    if (c.close) {
      // A close ends the program without the idle display.
      EXPECT_EQ(form_->LabelC->Caption(), "  Spieler");
      continue;
    }
    EXPECT_FALSE(laeuft);
    EXPECT_EQ(form_->pu->Caption(), "0");
    EXPECT_EQ(form_->LabelC->Caption(), "Am Zug?");
    EXPECT_EQ(form_->LabelC->Font()->Color(), TColor(64));
  }
}

TEST_F(GameTest, AStopDuringTheCountdownPlaysNoTone) {
  b->AdvanceClock(1000);
  b->ClearSounds();
  b->Click(306, 36).Wait(600).Click(463, 36);
  b->RunScript();
  EXPECT_TRUE(Tones().empty());
  EXPECT_EQ(stufe, 0);
  EXPECT_EQ(punkte, 0);
  EXPECT_FALSE(laeuft);
  EXPECT_FALSE(form_->achtung->Visible());
}

TEST_F(GameTest, ClosingTheWindowStopsACountdownOrAPlaybackAndEndsTheProgram) {
  for (std::uint32_t when : {600u, 2100u}) {  // during "ACHTUNG"; while the first field is lit
    Stop();
    Start();
    b = backend_;
    b->AdvanceClock(1000);
    b->Click(306, 36).Wait(when).Close();
    Application->Run();  // returns once the window has closed
    EXPECT_TRUE(Application->Terminated()) << when;
    EXPECT_TRUE(abbruch) << when;
    EXPECT_EQ(stufe, 0) << when;  // the turn never handed over
    EXPECT_EQ(b->PendingEvents(), 0u) << when;
  }
}

// Whole games against a best list with broken ranks (an empty one, one
// that is no number): the game ends as always, the score is placed where
// a broken rank counts as free, and the file keeps its other lines.
TEST_F(GameTest, BrokenRanksNeitherHoldTheGameNorLoseTheScore) {
  const std::string before = "; kept by hand\n[Beste]\nb1=050 Ann\nb2=\nb3=abc Bob\nNote=keep me\n[other]\nx=1\n";
  const std::string kFree = "000 ***************";
  struct Case {
    const char* what;
    int points;  // 0 or 1: lost with that score; 91: won
    const char* nam;
    std::vector<std::string> stored;  // b1..b10 after the name is confirmed; empty: not written
  };
  const Case cases[] = {
      {"lost at 0", 0, "0 Punkte reichen nicht", {}},
      {"lost at 1",
       1,
       "Gib deinen Namen ein",
       {"050 Ann", "001 Zoe", "", "abc Bob", kFree, kFree, kFree, kFree, kFree, kFree}},
      {"won",
       91,
       "Gib deinen Namen ein",
       {"091 Zoe", "050 Ann", "", "abc Bob", kFree, kFree, kFree, kFree, kFree, kFree}},
  };
  auto notRanks = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
      if (line.size() >= 2 && line[0] == 'b' && std::isdigit(static_cast<unsigned char>(line[1]))) continue;
      if (line.rfind("User=", 0) == 0) continue;  // rank 1's user, stored by a win
      out.push_back(line);
    }
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stop();
    Start();
    b = backend_;
    quorlx_test::WriteText(File(), before);
    StartGame();
    if (c.points == 91) {
      for (int level = 1; level <= 13; ++level) RepeatSequence();
    } else {
      if (c.points == 1) Press(folge[0]);
      Press((folge[zug] + 1) % 4);
    }
    // The game is over and the window idle behind the open list.
    EXPECT_EQ(punkte, c.points);
    EXPECT_FALSE(laeuft);
    EXPECT_TRUE(form_->strt->Enabled());
    EXPECT_TRUE(form_->werk->Enabled());
    EXPECT_FALSE(form_->no->Visible());
    EXPECT_FALSE(form_->schild->Visible());
    EXPECT_FALSE(form_->gew->Visible());
    EXPECT_EQ(form_->LabelC->Caption(), "Am Zug?");
    EXPECT_EQ(form_->pu->Caption(), "0");
    EXPECT_TRUE(b->Messages().empty());
    ASSERT_TRUE(form_->Panel2->Visible());
    EXPECT_EQ(form_->nam->Caption(), c.nam);
    if (c.stored.empty()) {
      form_->ok2Click(form_->ok2);
      EXPECT_EQ(quorlx_test::ReadText(File()), before);
      continue;
    }
    b->Type("zoe").Key(VK_RETURN);
    b->RunScript();
    EXPECT_FALSE(form_->Panel2->Visible());
    const std::string after = quorlx_test::ReadText(File());
    std::vector<std::string> ranks;
    for (int i = 1; i <= 10; ++i) {
      TIniFile ini(File().string());
      ranks.push_back(ini.ReadString("Beste", "b" + IntToStr(i), "(none)"));
    }
    EXPECT_EQ(ranks, c.stored);
    EXPECT_EQ(notRanks(after), notRanks(before));
  }
}

// Closing the window in any phase of a game ends the program at once:
// after the close sound no wait holds it, no other sound starts, no best
// list opens, and the window is gone.
TEST_F(GameTest, ClosingInAnyPhaseEndsTheProgramRightAfterTheCloseSound) {
  enum Ending { Countdown, Playback, LevelPause, Loss, Win };
  struct Case {
    const char* what;
    Ending ending;
    std::uint32_t after;
  };
  // `after`: ms from the click on the start button (countdown, playback)
  // or from the game's last press.
  const Case cases[] = {
      {"during ACHTUNG", Countdown, 800},
      {"while the first field is lit", Playback, 2100},
      {"in the pause after a level", LevelPause, 700},
      {"while the loss's error sound plays", Loss, 200},
      {"while the board flashes after a loss", Loss, 700},
      {"while LEIDER is shown", Loss, 1500},
      {"while the board flashes after a win", Win, 1000},
      {"while the win texts stay", Win, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stop();
    Start();
    b = backend_;
    b->AdvanceClock(1000);
    if (c.ending == Countdown || c.ending == Playback) {
      b->Click(306, 36).Wait(c.after).Close();
    } else {
      StartGame();
      if (c.ending == Win) {
        for (int level = 1; level < 13; ++level) RepeatSequence();
        for (std::size_t i = 0; i + 1 < folge.size(); ++i) Press(folge[i]);
      }
      const int f = c.ending == Loss ? (folge[zug] + 1) % 4 : folge[zug];
      b->Wait(10).Move(kFieldPoint[f].X, kFieldPoint[f].Y).Wait(10).Press().Release();
      b->Wait(c.after).Close();
    }
    const std::uint32_t closed = b->ScriptTime();
    b->ClearSounds();
    b->RunScript();
    ASSERT_TRUE(Application->Terminated());
    EXPECT_FALSE(b->Shown());
    EXPECT_FALSE(form_->Panel2->Visible());
    // The last sound is the close sound, heard to its end, and the
    // program ends when it ends.
    ASSERT_FALSE(b->Sounds().empty());
    const auto& last = b->Sounds().back();
    EXPECT_EQ(last.name, "KARTE");
    EXPECT_FALSE(last.async);
    EXPECT_GE(last.time, closed);
    EXPECT_EQ(b->Ticks(), last.time + last.durationMs);
    // The close sound comes at once, even when the close cut the error
    // sound short.
    EXPECT_EQ(last.time, closed);
    b->ClearSounds();
    Application->Run();  // returns at once
    EXPECT_TRUE(b->Sounds().empty());
  }
}

TEST_F(GameTest, WithoutSoundTheTimingStaysTheSame) {
  laut = false;
  b->ClearSounds();
  std::uint32_t t0 = StartGame();
  EXPECT_TRUE(b->Sounds().empty());
  // The player's turn begins where it begins with sound.
  EXPECT_EQ(b->Ticks() - t0, 1953u + 325u);
}

}  // namespace

namespace {

class CountdownTest : public quorlx_test::QuorlTest {
 protected:
  void SetUp() override { QuorlTest::SetUp(); }

  // The tick counts at which tones of the playback started.
  std::vector<std::uint32_t> ToneTimes(HeadlessBackend* b) const {
    std::vector<std::uint32_t> out;
    for (const auto& s : b->Sounds()) {
      if (s.name != "KARTE" && s.name != "KLICK") out.push_back(s.time);
    }
    return out;
  }
};

// A drag of the window during the countdown holds it until the release.
// When the release comes after the countdown's time, the countdown ends
// at once, with nothing else scripted to wake the game.
TEST_F(CountdownTest, ADragThatOutlastsTheCountdownHoldsItOnlyUntilTheRelease) {
  struct Case {
    std::uint32_t press, release, firstTone;
    const char* what;
  };
  const Case cases[] = {
      // During "ACHTUNG" (333 .. 1333 ms after the click): its wait ends at
      // the release, the 620 ms of rest follow.
      {600, 2500, 2500 + 620, "during ACHTUNG"},
      // During the 620 ms of rest (1333 .. 1953): the first tone at the release.
      {1500, 2500, 2500, "during the rest"},
      // Pressed within the 333 ms sleep: the drag starts at its end.
      {100, 4000, 4000 + 620, "pressed in the sleep"},
  };
  for (const Case& c : cases) {
    Stop();
    Start();
    Application->ProcessMessages();
    HeadlessBackend* b = backend_;
    b->AdvanceClock(1000);
    const std::uint32_t t0 = b->Ticks();
    const TPoint at0 = b->WindowPosition();
    b->ClearSounds();
    b->Click(306, 36);
    // The textured background left of the board drags the window.
    b->At(t0 + c.press).Move(25, 250).Press().Wait(20).Move(15, 240).Wait(20).Move(5, 230);
    b->At(t0 + c.release).Release();
    b->RunScript();
    auto tones = ToneTimes(b);
    ASSERT_EQ(tones.size(), 1u) << c.what;
    EXPECT_EQ(tones[0] - t0, c.firstTone) << c.what;
    EXPECT_EQ(b->WindowPosition().X, at0.X - 20) << c.what;
    EXPECT_EQ(b->WindowPosition().Y, at0.Y - 20) << c.what;
    EXPECT_FALSE(computer) << c.what;  // the player's turn came
  }
}

// The countdown and the first playback keep their times when the 32-bit
// tick counter wraps past zero during them.
TEST_F(CountdownTest, TheCountdownLastsItsTimeAcrossTheWrapOfTheTickCounter) {
  struct Case {
    std::uint32_t click;
    const char* what;
  };
  const Case cases[] = {
      {0xFFFFFFFFu - 150, "wraps in the sleep"},
      {0xFFFFFFFFu - 800, "wraps during ACHTUNG"},
      {0xFFFFFFFFu - 1500, "wraps in the rest"},
      {0xFFFFFFFFu - 2100, "wraps while the first field is lit"},
  };
  for (const Case& c : cases) {
    Stop();
    Start(c.click - 100);
    Application->ProcessMessages();
    HeadlessBackend* b = backend_;
    b->AdvanceClock(c.click - b->Ticks());
    b->ClearSounds();
    b->Click(306, 36);
    b->RunScript();
    auto tones = ToneTimes(b);
    ASSERT_EQ(tones.size(), 1u) << c.what;
    EXPECT_EQ(tones[0] - c.click, 1953u) << c.what;
    // The player's turn begins when the tone's 325 ms of light are over.
    EXPECT_EQ(b->Ticks() - c.click, 1953u + 325u) << c.what;
    EXPECT_FALSE(computer) << c.what;
  }
}

}  // namespace
