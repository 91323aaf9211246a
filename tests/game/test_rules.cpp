// The rules of a game, played on the state variables alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/Rules.h"
#include "toolkit/Forms.h"
#include "toolkit/System.h"
#include "backends/headless/HeadlessBackend.h"

using namespace Unit1;

namespace {

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitPlatform(std::make_unique<HeadlessBackend>());
    folge.clear();
    stufe = zug = punkte = 0;
    viel = false;
    schnell = 0;
  }
  void TearDown() override { ShutdownPlatform(); }

  // One computer turn: extend, then hand over.
  void ComputerTurn() {
    RuleExtend();
    RuleHandOver();
  }

  // What holds while the player is on turn.
  void CheckInvariants() {
    ASSERT_EQ(stufe, static_cast<int>(folge.size()));
    ASSERT_GE(zug, 0);
    ASSERT_LT(zug, stufe);
    ASSERT_EQ(punkte, stufe * (stufe - 1) / 2 + zug);
    CheckSequence();
  }
  void CheckSequence() {
    for (std::size_t i = 0; i < folge.size(); ++i) {
      ASSERT_GE(folge[i], 0);
      ASSERT_LT(folge[i], viel ? 5 : 4);
      if (i >= 2) { ASSERT_FALSE(folge[i] == folge[i - 1] && folge[i] == folge[i - 2]) << "three in a row at " << i; }
    }
  }
};

TEST_F(RulesTest, AWholeGameOfCorrectPressesIsWonByThe91stPress) {
  for (bool five : {false, true}) {
    viel = five;
    RuleStart();
    EXPECT_TRUE(laeuft);
    EXPECT_TRUE(computer);
    ComputerTurn();
    EXPECT_EQ(LevelText(), "Stufe 1");
    EXPECT_EQ(folge.size(), 1u);
    PressResult r = PressResult::Correct;
    int presses = 0;
    while (r != PressResult::Won) {
      CheckInvariants();
      ASSERT_TRUE(RuleJudge(folge[zug]));
      r = RuleCount();
      ++presses;
      if (r == PressResult::LevelComplete) {
        EXPECT_EQ(punkte, stufe * (stufe + 1) / 2) << "after level " << stufe;
        EXPECT_TRUE(computer);
        ComputerTurn();
      }
    }
    EXPECT_EQ(presses, 91);
    EXPECT_EQ(punkte, 91);
    EXPECT_EQ(stufe, 13);  // the 13th press of level 13 ...
    EXPECT_EQ(zug, 13);
    EXPECT_EQ(folge.size(), 13u);  // ... and no 14th item is ever drawn
    RuleEnd();
    EXPECT_FALSE(laeuft);
    EXPECT_TRUE(abbruch);
  }
}

TEST_F(RulesTest, AWrongPressKeepsTheScore) {
  RuleStart();
  ComputerTurn();
  int wrong = (folge[0] + 1) % 4;
  EXPECT_FALSE(RuleJudge(wrong));
  EXPECT_EQ(punkte, 0);
  EXPECT_EQ(zug, 0);
  // A new game starts from nothing, whatever folge still holds.
  RuleStart();
  EXPECT_EQ(stufe, 0);
  EXPECT_EQ(punkte, 0);
  ComputerTurn();
  EXPECT_EQ(folge.size(), 1u);
}

TEST_F(RulesTest, TheSequenceNeverHoldsThreeEqualInARowButTwoDoOccur) {
  int pairsFirst = 0, pairsLater = 0, fours = 0;
  for (int game = 0; game < 300; ++game) {
    viel = game % 2 == 1;
    static_cast<HeadlessBackend*>(&CurrentBackend())->AdvanceClock(7);  // games start at other times
    RuleStart();
    for (int k = 0; k < 13; ++k) ComputerTurn();
    CheckSequence();
    if (folge[0] == folge[1]) ++pairsFirst;
    for (std::size_t i = 2; i < folge.size(); ++i) {
      if (folge[i] == folge[i - 1]) ++pairsLater;
    }
    if (!viel && std::count(folge.begin(), folge.end(), 4) > 0) ++fours;
  }
  EXPECT_GT(pairsFirst, 0);
  EXPECT_GT(pairsLater, 0);
  EXPECT_EQ(fours, 0);
}

// The sequence rule through the game's own start and extension, over many
// seeded games in one run, the number of fields switched between games as
// the options panel does: every item lies on the board of its game, every
// field of that board is drawn about equally often, none three times in a
// row, and each game draws with the fields in force when it begins.
TEST_F(RulesTest, EachGameDrawsEveryFieldOfItsBoardAboutEquallyOften) {
  struct Board {
    bool five;
    int fields;
  };
  const Board boards[] = {{false, 4}, {true, 5}};
  // The board of each game in turn: switched after every game, and after
  // two games of the same board.
  const int pattern[] = {0, 1, 1, 0, 0, 1};
  constexpr int kGames = 360, kItems = 13;
  int counts[2][5] = {};
  int draws[2] = {};
  auto* backend = static_cast<HeadlessBackend*>(&CurrentBackend());
  for (int game = 0; game < kGames; ++game) {
    const int which = pattern[game % 6];
    const Board& board = boards[which];
    SCOPED_TRACE("game " + std::to_string(game) + " with " + std::to_string(board.fields) + " fields");
    viel = board.five;
    backend->SetSeed(1000 + game);
    RuleStart();
    for (int k = 0; k < kItems; ++k) {
      RuleExtend();
      const int item = folge[stufe];
      ASSERT_GE(item, 0);
      ASSERT_LT(item, board.fields);
      if (stufe >= 2) {
        ASSERT_FALSE(folge[stufe - 2] == item && folge[stufe - 1] == item) << "three in a row at " << stufe;
      }
      ++counts[which][item];
      ++draws[which];
      RuleHandOver();
    }
  }
  // A fair share of the draws for each field, within a fifth either way.
  for (int which = 0; which < 2; ++which) {
    const int fields = boards[which].fields;
    const double fair = static_cast<double>(draws[which]) / fields;
    for (int f = 0; f < fields; ++f) {
      EXPECT_GT(counts[which][f], 0.8 * fair) << fields << " fields, field " << f;
      EXPECT_LT(counts[which][f], 1.2 * fair) << fields << " fields, field " << f;
    }
  }
}

TEST_F(RulesTest, TempoGrowsOnlyInDynamikAndStopsAt320) {
  struct Case {
    std::uint8_t mode;
    std::uint32_t expected[10];
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {1, {40, 80, 120, 160, 200, 240, 280, 320, 320, 320}},
      {2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    schnell = c.mode;
    RuleStart();  // the first computer turn
    for (int k = 0; k < 10; ++k) {
      if (k > 0) RuleComputerTurn();
      EXPECT_EQ(tempo, c.expected[k]) << "mode " << int(c.mode) << " turn " << k + 1;
    }
  }
}

TEST_F(RulesTest, EachStartReseedsTheGeneratorFromTheClock) {
  auto* b = static_cast<HeadlessBackend*>(&CurrentBackend());
  b->SetSeed(1);
  RuleStart();
  for (int k = 0; k < 13; ++k) ComputerTurn();
  std::vector<int> first = folge;
  b->SetSeed(1);
  RuleStart();
  for (int k = 0; k < 13; ++k) ComputerTurn();
  EXPECT_EQ(folge, first);
  b->SetSeed(2);
  RuleStart();
  for (int k = 0; k < 13; ++k) ComputerTurn();
  EXPECT_NE(folge, first);
}

// A mistake that lets a finished playback hand over a second time, or a
// press be judged past the sequence, stops a checked build at once with
// the broken state, instead of reading past folge.
using RulesDeathTest = RulesTest;

TEST_F(RulesDeathTest, ABrokenStateStopsACheckedBuild) {
#ifndef QUORLX_CHECKS
  GTEST_SKIP() << "built without QUORLX_CHECKS";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* kMessage = "game's state is broken";
  RuleStart();
  ComputerTurn();  // level 1: one item, the player on turn
  EXPECT_DEATH(RuleHandOver(), kMessage);
  // As a second hand-over leaves it: two levels, one item.
  stufe = 2;
  zug = 1;
  EXPECT_DEATH(RuleJudge(folge[0]), kMessage);
  EXPECT_DEATH(RuleCount(), kMessage);
#endif
}

}  // namespace
