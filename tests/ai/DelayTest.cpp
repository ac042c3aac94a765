// DelayTest.cpp - how long the opponent waits: the strength table, the first delay of a match, the
// delay drawn by every move and its overrides, each with the draws scripted one by one.
#include <algorithm>
#include <cmath>

#include "OpponentTestSupport.h"
#include "engine/base/Log.h"

using namespace aitest;

namespace {

constexpr GameBoard::AI_TYPE kExpert = GameBoard::AI_EXPERT;
constexpr GameBoard::AI_TYPE kHard = GameBoard::AI_HARD;
constexpr GameBoard::AI_TYPE kNormal = GameBoard::AI_NORMAL;
constexpr GameBoard::AI_TYPE kEasy = GameBoard::AI_EASY;
constexpr GameBoard::AI_TYPE kBeginner = GameBoard::AI_BEGINNER;
constexpr GameBoard::AI_TYPE kOther = static_cast<GameBoard::AI_TYPE>(7);

const char* nameOf(GameBoard::AI_TYPE type) {
  switch (type) {
    case GameBoard::AI_EXPERT:
      return "expert";
    case GameBoard::AI_HARD:
      return "hard";
    case GameBoard::AI_NORMAL:
      return "normal";
    case GameBoard::AI_EASY:
      return "easy";
    case GameBoard::AI_BEGINNER:
      return "beginner";
  }
  return "other";
}

}  // namespace

// The first delay of a match: quick ([1.5, 2.25)) when c < threshold or the hint pair is close,
// else [2.25, 3.0). A strength with a random base delay draws it first.
TEST_F(OpponentTest, FirstDelayFollowsTheThresholdOfEachStrength) {
  struct Case {
    GameBoard::AI_TYPE type;
    bool closePair;
    std::vector<double> script;  // [base u,] c, u
    float expected;
  };
  const Case kCases[] = {
      {kExpert, false, {7, 0.5}, 1.875f},
      {kExpert, false, {8, 0.5}, 2.625f},
      {kHard, false, {7, 0.0}, 1.5f},
      {kHard, false, {8, 0.0}, 2.25f},
      {kNormal, false, {0.5, 3, 0.5}, 1.875f},
      {kNormal, false, {0.5, 4, 0.5}, 2.625f},
      {kEasy, false, {0.5, 1, 0.5}, 1.875f},
      {kEasy, false, {0.5, 2, 0.5}, 2.625f},
      {kBeginner, false, {0.5, 1, 0.5}, 2.625f},  // threshold 1: c < 1 never holds
      {kBeginner, true, {0.5, 10, 0.5}, 1.875f},  // ... but a close pair is quick
      {kOther, false, {7, 0.5}, 1.875f},
      {kOther, false, {8, 0.5}, 2.625f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(nameOf(c.type)) + " c=" + std::to_string(c.script[c.script.size() - 2]));
    resetAIOpponentState();
    GameBoard& board = start(solidBoard(1, 60, c.closePair), c.type, c.script);
    ASSERT_EQ(board.isClosePairFound(), c.closePair);
    EXPECT_FLOAT_EQ(aiOpponentState().nextAIDelay, c.expected);
    EXPECT_EQ(engine::scriptedRandomLeft(), 0u) << "the set-up drew a different number of values";
    EXPECT_TRUE(scene.ticking());
  }
}

TEST_F(OpponentTest, FirstDelayIsSetOncePerMatch) {
  GameBoard& board = start(solidBoard(0, 60, false), GameBoard::AI_HARD, {7, 0.5});
  ASSERT_FLOAT_EQ(aiOpponentState().nextAIDelay, 1.875f);
  aiOpponentState().aiElapsed = 0.75f;

  // A resume sets the loop up again: c is drawn, the delay and the elapsed time stay.
  engine::scriptRandom({8, 0.9});
  board.setUpForAILoop(GameBoard::AI_HARD);
  EXPECT_FLOAT_EQ(aiOpponentState().nextAIDelay, 1.875f);
  EXPECT_FLOAT_EQ(aiOpponentState().aiElapsed, 0.75f);
  EXPECT_EQ(engine::scriptedRandomLeft(), 1u);

  // The next level's board of the same match keeps them too.
  start(solidBoard(1, 60, false), GameBoard::AI_HARD, {8, 0.9});
  EXPECT_FLOAT_EQ(aiOpponentState().nextAIDelay, 1.875f);
  EXPECT_FLOAT_EQ(aiOpponentState().aiElapsed, 0.75f);

  // A new match (its first board is dealt at level 0) starts afresh.
  start(solidBoard(0, 60, false), GameBoard::AI_HARD, {8, 0.0});
  EXPECT_FLOAT_EQ(aiOpponentState().nextAIDelay, 2.25f);
  EXPECT_FLOAT_EQ(aiOpponentState().aiElapsed, 0.0f);
}

// The delay a move draws: [1.5, mid) quick or [mid, high) slow with high = max(3 - U, 1.5), then
// the overrides. Every draw is scripted, so a case also fails when a draw is added or missing.
TEST_F(OpponentTest, EachMoveDrawsTheNextDelayByTheFormulaAndItsOverrides) {
  struct Case {
    const char* name;
    GameBoard::AI_TYPE type;
    int level;
    int animals;
    std::vector<double> setup;  // the set-up's draws (base u, c, u)
    std::vector<double> move;   // d, c, u, overrides; the expert's unlock u last
    float expected;
  };
  const std::vector<double> kSetup = {5, 0.5};
  const std::vector<double> kRandomBase = {0.5, 5, 0.5};  // base 3.75 (normal), 7.5 (easy, beginner)
  // clang-format off
  const Case kCases[] = {
      // full board, U = 0: [1.5, 2.25) or [2.25, 3.0)
      {"hard quick", kHard, 1, 60, kSetup, {50, 7, 0.5, 50, 50, 50, 50}, 1.875f},
      {"hard slow", kHard, 1, 60, kSetup, {50, 8, 0.5, 50, 50, 50, 50}, 2.625f},
      {"normal quick", kNormal, 1, 60, kRandomBase, {50, 3, 0.0, 50, 50, 50, 50}, 1.5f},
      {"normal slow", kNormal, 1, 60, kRandomBase, {50, 4, 0.0, 50, 50, 50, 50}, 2.25f},
      {"easy quick", kEasy, 1, 60, kRandomBase, {50, 1, 0.5, 50, 50, 50, 50}, 1.875f},
      {"beginner never quick", kBeginner, 1, 60, kRandomBase, {50, 1, 0.5, 50, 50, 50, 50}, 2.625f},
      {"other type", kOther, 1, 60, kSetup, {50, 7, 0.5, 50, 50, 50, 50}, 1.875f},
      // 10 cells without an animal: U = 1, high 2.0, mid 1.75
      {"hard U=1 quick", kHard, 1, 50, kSetup, {50, 7, 0.5, 50, 50, 50, 50}, 1.625f},
      {"hard U=1 slow", kHard, 1, 50, kSetup, {50, 8, 0.5, 50, 50, 50, 50}, 1.875f},
      // 15 cells free: exactly 1.5 before the overrides
      {"hard 15 free", kHard, 1, 45, kSetup, {50, 8, 0.99, 50, 50, 50, 50}, 1.5f},
      {"beginner 15 free", kBeginner, 1, 45, kRandomBase, {50, 4, 0.7, 50, 50, 50, 50}, 1.5f},
      // fewer than 15 animal tiles: the expert rushes, the others keep the formula, no override drawn
      {"expert few tiles", kExpert, 1, 14, kSetup, {50, 8, 0.5, 0.5, 0.0}, 0.43f},
      {"hard few tiles", kHard, 1, 14, kSetup, {50, 8, 0.5}, 1.5f},
      {"beginner few tiles", kBeginner, 1, 14, kRandomBase, {50, 8, 0.5}, 1.5f},
      // the per-strength overrides (15 tiles or more)
      {"beginner d1<=15", kBeginner, 1, 60, kRandomBase, {50, 8, 0.5, 15, 0.5, 50, 50, 50}, 5.2f},
      {"beginner d1=16", kBeginner, 1, 60, kRandomBase, {50, 8, 0.5, 16, 50, 50, 50}, 2.625f},
      {"easy d2<=10", kEasy, 1, 60, kRandomBase, {50, 8, 0.5, 50, 10, 0.5}, 4.5f},
      {"easy d2=11", kEasy, 1, 60, kRandomBase, {50, 8, 0.5, 50, 11, 50, 50}, 2.625f},
      {"beginner d2<=10 is easy's", kBeginner, 1, 60, kRandomBase, {50, 8, 0.5, 50, 1, 50, 50}, 2.625f},
      {"normal d3<=2 early", kNormal, 5, 60, kRandomBase, {50, 8, 0.5, 50, 50, 2}, 1.875f},
      {"normal d3<=2 level 6", kNormal, 6, 60, kRandomBase, {50, 8, 0.5, 50, 50, 2}, 3.75f},
      {"hard d4<=2 level 3", kHard, 3, 60, kSetup, {50, 8, 0.5, 50, 50, 50, 2}, 1.0f},
      {"hard d4<=2 level 7", kHard, 7, 60, kSetup, {50, 8, 0.5, 50, 50, 50, 2}, 2.0f},
      {"normal d4<=2 is hard's", kNormal, 7, 60, kRandomBase, {50, 8, 0.5, 50, 50, 3, 2}, 2.625f},
      {"expert level 0", kExpert, 0, 60, kSetup, {50, 8, 0.5, 50, 50, 50, 50, 0.5, 0.0}, 0.43f},
      {"expert level 4", kExpert, 4, 60, kSetup, {50, 8, 0.5, 50, 50, 50, 50, 0.5, 0.0}, 0.43f},
      {"expert d5<=95", kExpert, 7, 60, kSetup, {50, 8, 0.5, 50, 50, 50, 50, 95, 0.5, 0.0}, 0.48f},
      {"expert d5>95", kExpert, 7, 60, kSetup, {50, 8, 0.5, 50, 50, 50, 50, 96, 0.5, 0.0}, 0.53f},
  };
  // clang-format on
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    resetAIOpponentState();
    GameBoard& board = start(solidBoard(c.level, c.animals, false), c.type, c.setup);
    scene.clicks.clear();
    ASSERT_EQ(board.getTilesLeft(), c.animals);
    ASSERT_FALSE(board.isClosePairFound());
    ASSERT_EQ(engine::scriptedRandomLeft(), 0u);
    dueNow();
    engine::scriptRandom(c.move);
    scene.frame();
    ASSERT_EQ(scene.clicks.size(), 1u) << "the move's first click";
    EXPECT_NEAR(aiOpponentState().nextAIDelay, c.expected, 1e-5);
    EXPECT_EQ(engine::scriptedRandomLeft(), 0u) << "the move drew a different number of values";
    EXPECT_FLOAT_EQ(aiOpponentState().aiElapsed, 0.0f);
    scene.runFor(2.0);  // let the move finish before the next case's board replaces this one
  }
}

// Unscripted: every delay a move draws lies in a range the formula or an override allows.
TEST_F(OpponentTest, DrawnDelaysStayInsideTheirRanges) {
  struct Range {
    float low, high;
  };
  const GameBoard::AI_TYPE kTypes[] = {GameBoard::AI_EXPERT, GameBoard::AI_HARD, GameBoard::AI_NORMAL,
                                       GameBoard::AI_EASY, GameBoard::AI_BEGINNER};
  const int kAnimals[] = {60, 50, 45, 14};
  scene.clicksBack = false;  // the pair stays, so every move draws on the same board
  QuietLog quiet;            // each move's second click is dropped and logged
  for (GameBoard::AI_TYPE type : kTypes) {
    for (int animals : kAnimals) {
      for (int level : {2, 9}) {
        SCOPED_TRACE(std::string(nameOf(type)) + " animals " + std::to_string(animals) + " level " +
                     std::to_string(level));
        resetAIOpponentState();
        start(solidBoard(level, animals, false), type);
        const float high = std::max(3.0f - (60 - animals) * 0.1f, 1.5f);
        std::vector<Range> allowed = {{1.5f, high}};
        if (animals < 15 && type == GameBoard::AI_EXPERT) allowed = {{0.31f, 0.55f}};
        if (animals >= 15) {
          const float f = level < 6 ? 0.5f : 1.0f;
          if (type == GameBoard::AI_EXPERT) allowed = {{0.31f, 0.75f}};
          if (type == GameBoard::AI_BEGINNER) allowed.push_back({3.9f, 6.5f});
          if (type == GameBoard::AI_EASY) allowed.push_back({3.5f, 5.5f});
          if (type == GameBoard::AI_NORMAL) allowed.push_back({f * 3.5f, f * 4.0f});
          if (type == GameBoard::AI_HARD) allowed.push_back({f * 2.0f, f * 2.0f});
        }
        for (int move = 0; move < 150; ++move) {
          // Due at once; a special move halves the old delay (to 50) instead of drawing one.
          aiOpponentState().aiElapsed = 1000.0f;
          aiOpponentState().nextAIDelay = 100.0f;
          scene.frame();
          ASSERT_NE(aiOpponentState().nextAIDelay, 100.0f) << "no move";
          const float delay = aiOpponentState().nextAIDelay;
          const bool inside = std::any_of(allowed.begin(), allowed.end(), [&](const Range& r) {
            return (delay >= r.low && delay < r.high) || delay == r.low;
          });
          EXPECT_TRUE(inside || delay == 50.0f) << "delay " << delay;
          aiOpponentState().nextAIDelay = 1e9f;  // no further move while this one ends
          ASSERT_TRUE(scene.runUntil([&] { return !scene.board->isAIMoveBusy(); }, 2.0));
        }
      }
    }
  }
}
