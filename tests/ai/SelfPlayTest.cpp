// SelfPlayTest.cpp - whole matches played by the opponent alone, level 0 to the end of level 16, at
// every strength: the board stays sound after every frame, and a weaker opponent takes longer.
#include <iostream>

#include "OpponentTestSupport.h"

using namespace aitest;

namespace {

struct Match {
  bool ended = false;
  int endedLevel = -1;
  int boardsDealt = 0;
  int pairs = 0;
  double seconds = 0.0;
  std::string fault;
  std::vector<Click> clicks;
};

Match playMatch(GameBoard::AI_TYPE type, uint32_t seed) {
  boardtest::ScopedReshuffleSeed reshuffles(seed);
  engine::seedRandom(seed);
  OpponentScene scene;
  boardtest::ScopedBoardScene registered(&scene);
  scene.startMatch(type);
  Match match;
  scene.runUntil(
      [&] {
        if (scene.board != nullptr) {
          const std::string error = boardtest::groupInvariantError(*scene.board);
          if (!error.empty()) match.fault = "level " + std::to_string(scene.board->getLevel()) + ": " + error;
          if (scene.board->getSelection().size() > 1) match.fault = "more than one cell selected";
        }
        return scene.matchEnded || !match.fault.empty();
      },
      20000.0);
  match.ended = scene.matchEnded;
  match.endedLevel = scene.endedLevel;
  match.boardsDealt = scene.boardsDealt;
  match.seconds = scene.now;
  match.clicks = scene.clicks;
  // The board's own click after each pair test names both cells.
  for (const Click& click : scene.clicks) match.pairs += click.b > 0;
  return match;
}

}  // namespace

// Hard and normal differ only while a board is nearly full (then both wait 1.5 s), so a single
// match can go either way between them; the time is summed over a few seeds.
TEST_F(OpponentTest, EveryStrengthPlaysWholeMatchesAndWeakerTakesLonger) {
  const GameBoard::AI_TYPE kTypes[] = {GameBoard::AI_EXPERT, GameBoard::AI_HARD, GameBoard::AI_NORMAL,
                                       GameBoard::AI_EASY, GameBoard::AI_BEGINNER};
  const uint32_t kSeeds[] = {1, 2, 3, 4, 5};
  QuietLog quiet;
  double previous = 0.0;
  for (GameBoard::AI_TYPE type : kTypes) {
    double total = 0.0;
    for (uint32_t seed : kSeeds) {
      SCOPED_TRACE("strength " + std::to_string(type) + " seed " + std::to_string(seed));
      const Match match = playMatch(type, seed);
      EXPECT_EQ(match.fault, "");
      ASSERT_TRUE(match.ended) << "not finished after " << match.seconds << " s";
      EXPECT_EQ(match.endedLevel, 16);
      EXPECT_EQ(match.boardsDealt, 16);  // levels 1 to 16 after the first board
      // Every animal pair: 30 per board, 24 on the obstacle levels 5, 10 and 15 (12 obstacles).
      EXPECT_EQ(match.pairs, 14 * 30 + 3 * 24);
      total += match.seconds;
    }
    EXPECT_GT(total, previous) << "strength " << type;
    previous = total;
    std::cout << "strength " << type << ": " << total / std::size(kSeeds) << " s a match on average\n";
  }
}

TEST_F(OpponentTest, AMatchIsTheSameUnderTheSameSeed) {
  QuietLog quiet;
  const Match first = playMatch(GameBoard::AI_NORMAL, 99);
  const Match second = playMatch(GameBoard::AI_NORMAL, 99);
  ASSERT_TRUE(first.ended);
  EXPECT_EQ(first.seconds, second.seconds);
  ASSERT_EQ(first.clicks.size(), second.clicks.size());
  for (size_t i = 0; i < first.clicks.size(); ++i) {
    ASSERT_EQ(first.clicks[i].a, second.clicks[i].a) << "click " << i;
    ASSERT_EQ(first.clicks[i].b, second.clicks[i].b) << "click " << i;
  }
}
