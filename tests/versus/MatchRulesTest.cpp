// MatchRulesTest.cpp - the versus rules as tables: bar lengths, the end rules (a match ends once), the
// opponent's strength, the pause clock on a manual steady clock, the catch-up, the bars after a pause,
// the count-up, and the two stake rules (slider and random stake) at the money values that matter.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/base/Random.h"
#include "versus/MatchRules.h"
#include "versus/MatchStake.h"

namespace {

using namespace match_rules;
using Outcome = MatchEnd::Outcome;
// Money and amount of the extreme rows, the largest value an int64_t can hold, so one more step up
// in the arithmetic would overflow.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Fixture for the tests that script the random draws.
class ScriptedRandom : public ::testing::Test {
 protected:
  // The script lives in the engine and not in the fixture, so it is emptied here; draws left over
  // from one test would otherwise feed the next.
  void TearDown() override { engine::scriptRandom({}); }
};

TEST(MatchRulesTest, LevelBarsAndResult) {
  // From level 1 on the lengths follow 90 - 5 * level: level 3 gives 75 and level 16 gives 10.
  // Level 0 shares level 1's 85 instead of reaching 90.
  const int kBars[][2] = {{0, 85}, {1, 85}, {2, 80}, {3, 75}, {15, 15}, {16, 10}};
  for (const auto& bar : kBars) EXPECT_EQ(levelBarSeconds(bar[0]), bar[1]) << "level " << bar[0];
  // 0 stands for a win and 1 for a loss, and the player's score comes first. Only a strictly
  // higher score wins.
  EXPECT_EQ(resultOf(10, 8), 0);
  EXPECT_EQ(resultOf(8, 8), 1) << "a draw is a loss";
  EXPECT_EQ(resultOf(8, 10), 1);
}

// Each case plays a sequence of endGame calls (level, isAI) and expects each call's outcome.
TEST(MatchRulesTest, EndRules) {
  // One endGame report: level 0 stands for a bar that ran out, level 16 for clearing the last
  // level, and isAI names the side it happened to.
  struct Call {
    int level;
    bool isAI;
    Outcome outcome;
  };
  struct Case {
    const char* name;
    GAME_MODE mode;
    std::vector<Call> calls;
  };
  // In score mode the first report settles the match. In time mode a bar finishes only its own
  // side and the match waits for the other one, while clearing level 16 ends it at once. In the
  // row with the repeated user bar, the second report must not count as the opponent's finish: it
  // yields Nothing, and only the opponent's own bar gives MatchOver.
  const Case kCases[] = {
      {"score mode: the bar ends it", SOLO_SCORE_MODE, {{0, false, Outcome::MatchOver}}},
      {"score mode: the opponent clears level 16", SOLO_SCORE_MODE, {{16, true, Outcome::MatchOver}}},
      {"time mode: the user's bar, then the opponent's",
       SOLO_TIME_MODE,
       {{0, false, Outcome::SideFinished}, {0, true, Outcome::MatchOver}}},
      {"time mode: the opponent's bar, then the user's",
       SOLO_TIME_MODE,
       {{0, true, Outcome::SideFinished}, {0, false, Outcome::MatchOver}}},
      {"time mode: a finished side's bar again (restarted by a catch-up) changes nothing",
       SOLO_TIME_MODE,
       {{0, false, Outcome::SideFinished}, {0, false, Outcome::Nothing}, {0, true, Outcome::MatchOver}}},
      {"time mode: level 16 cleared while the other side plays",
       SOLO_TIME_MODE,
       {{16, false, Outcome::MatchOver}}},
      {"time mode: level 16 cleared after the other side finished",
       SOLO_TIME_MODE,
       {{0, true, Outcome::SideFinished}, {16, false, Outcome::MatchOver}}},
      {"the match ends once: the catch-up's two calls",
       SOLO_TIME_MODE,
       {{0, false, Outcome::SideFinished}, {0, true, Outcome::MatchOver}, {0, false, Outcome::Nothing}}},
      {"the match ends once: score mode",
       SOLO_SCORE_MODE,
       {{0, false, Outcome::MatchOver}, {16, true, Outcome::Nothing}, {0, true, Outcome::Nothing}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new MatchEnd for each row, because it remembers which sides have finished and whether the
    // match is over.
    MatchEnd end(c.mode);
    for (const Call& call : c.calls) EXPECT_EQ(end.onEndGame(call.level, call.isAI), call.outcome);
    // Each sequence leaves the match over, and from then on even giving up yields Nothing, so a
    // second result cannot be produced.
    EXPECT_TRUE(end.isOver());
    EXPECT_EQ(end.onGiveUp(), Outcome::Nothing);
  }
}

TEST(MatchRulesTest, OvertakingOnlyPastAFinishedSideAndOnlyBeforeTheEnd) {
  // The flag names the side that has just scored, but the two numbers keep a fixed order, the
  // player's first and the opponent's second. So (true, 9, 11) is an opponent who leads by 2 and
  // is still refused, because that side has finished.
  MatchEnd end(SOLO_TIME_MODE);
  EXPECT_FALSE(end.overtakes(false, 12, 10)) << "nobody finished";
  // The opponent's side finishes first; the next expectations depend on it, hence the ASSERT.
  ASSERT_EQ(end.onEndGame(0, true), Outcome::SideFinished);
  EXPECT_FALSE(end.overtakes(false, 10, 10)) << "level is not past";
  EXPECT_TRUE(end.overtakes(false, 11, 10));
  EXPECT_FALSE(end.overtakes(true, 9, 11)) << "the finished side does not overtake";
  ASSERT_EQ(end.onEndGame(0, false), Outcome::MatchOver);
  EXPECT_FALSE(end.overtakes(false, 13, 10)) << "the second tile of the pair: over already";

  // The mirror case: the player's time is up and the opponent passes at 9 to 8. overtakes only
  // answers a question and does not end the match, so the give-up after it still returns
  // MatchOver.
  MatchEnd user(SOLO_TIME_MODE);
  ASSERT_EQ(user.onEndGame(0, false), Outcome::SideFinished);
  EXPECT_TRUE(user.overtakes(true, 8, 9));
  EXPECT_EQ(user.onGiveUp(), Outcome::MatchOver);
  EXPECT_TRUE(user.gaveUp());

  // stop() closes the match without an outcome: clearing level 16, which otherwise ends a score
  // match, now yields Nothing.
  MatchEnd stopped(SOLO_SCORE_MODE);
  stopped.stop();
  EXPECT_EQ(stopped.onEndGame(16, true), Outcome::Nothing) << "no result after the network stop";
  EXPECT_EQ(stopped.onGiveUp(), Outcome::Nothing);
}

TEST_F(ScriptedRandom, AutoSelectAI) {
  struct Case {
    const char* name;
    // The record is held in 64 bits so that the last row's extremes fit without narrowing.
    int64_t stake, wins, losses, money;
    // A negative value means that no draw is scripted for the row.
    double draw;  // the one coin of the random row, when it is drawn
    GameBoard::AI_TYPE type;
  };
  // Among the even records the opponent grows with the stake: 3000 gives easy, 10000 normal, 12000
  // hard and 60000 expert. The last row's wins minus losses is 4294967295, which a 32-bit
  // subtraction would wrap to -1, turning a winning record into a losing one.
  const Case kCases[] = {
      {"10 wins 6 losses", 1000, 10, 6, 500, -1, GameBoard::AI_EXPERT},
      {"stake 20000, 10000 money, 2-7", 20000, 2, 7, 10000, -1, GameBoard::AI_HARD},
      {"stake 15000, 3-6, coin 0", 15000, 3, 6, 20000, 0, GameBoard::AI_EASY},
      {"stake 15000, 3-6, coin 1", 15000, 3, 6, 20000, 1, GameBoard::AI_NORMAL},
      {"stake 1000, 0-5", 1000, 0, 5, 20000, -1, GameBoard::AI_BEGINNER},
      {"stake 60000, rich, even", 60000, 3, 3, 100000, -1, GameBoard::AI_EXPERT},
      {"stake 10000, 12000 money, even", 10000, 3, 3, 12000, -1, GameBoard::AI_NORMAL},
      {"stake 3000, poor, even", 3000, 0, 0, 5000, -1, GameBoard::AI_EASY},
      {"stake 12000, poor, even", 12000, 0, 0, 14000, -1, GameBoard::AI_HARD},
      {"stake 20000, rich, even", 20000, 0, 0, 30000, -1, GameBoard::AI_HARD},
      {"record at the 32-bit ends", 1000, std::numeric_limits<int32_t>::max(),
       std::numeric_limits<int32_t>::min(), 0, -1, GameBoard::AI_EXPERT},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    engine::scriptRandom(c.draw >= 0 ? std::vector<double>{c.draw} : std::vector<double>{});
    EXPECT_EQ(selectAIType(c.stake, c.wins, c.losses, c.money), c.type);
    // In the two coin rows, 0 left means the scripted coin was really drawn.
    EXPECT_EQ(engine::scriptedRandomLeft(), 0u) << "exactly the row's draws";
  }
}

TEST(MatchRulesTest, PauseClockNestsIgnoresStrayResumesAndStopsAt180) {
  PauseClock clock;
  // A resume without a pause before it must leave the clock unpaused and charge nothing.
  EXPECT_EQ(clock.resume(50.0, true), PauseClock::Resume::Ignored);
  EXPECT_FALSE(clock.isPaused());

  // pause() returns true only for the outermost pause, the one that sets the start time.
  EXPECT_TRUE(clock.pause(100.0));
  EXPECT_FALSE(clock.pause(120.0)) << "an inner pause does not restart the clock";
  EXPECT_EQ(clock.resume(130.0, true), PauseClock::Resume::Inner);
  // The charge runs from the outer pause at 100 to the last resume at 279, which is 179 s; the
  // inner pause at 120 adds nothing.
  EXPECT_EQ(clock.resume(279.0, true), PauseClock::Resume::CatchUp);
  EXPECT_FLOAT_EQ(clock.pausedSeconds(), 179.0f) << "179 s resumes";

  PauseClock longer;
  longer.pause(0.0);
  // The limit itself is already too long: exactly 180 s stops the match, where 179 s above still
  // led to a catch-up.
  EXPECT_EQ(longer.resume(180.0, true), PauseClock::Resume::TooLong) << "180 s stops";

  PauseClock carried;
  // A negative value is time the last catch-up overspent. The pause from 10 to 14 lasts 4 s, and
  // -1 + 4 leaves 3 s to catch up.
  carried.setPausedSeconds(-1.0f);
  carried.pause(10.0);
  EXPECT_EQ(carried.resume(14.0, true), PauseClock::Resume::CatchUp);
  EXPECT_FLOAT_EQ(carried.pausedSeconds(), 3.0f) << "the last catch-up's deficit shortens the next";

  PauseClock beforeStart;
  beforeStart.pause(0.0);
  // With false as the second argument even 500 s are not charged, and the 180 s limit does not
  // apply.
  EXPECT_EQ(beforeStart.resume(500.0, false), PauseClock::Resume::Uncharged);
  EXPECT_FLOAT_EQ(beforeStart.pausedSeconds(), 0.0f);
}

TEST(MatchRulesTest, CatchUp) {
  struct Case {
    const char* name;
    float paused;
    int tiles, level;
    float remaining;
    int levelAfter;
    bool newBoard, over;
    int tilesAfter, pairs;
  };
  // A pair costs 1.8 s plus 0.2 s per level, and pairs are taken while time remains, so the last
  // one may overspend. Level 2 costs 2.2 s: 10 s buy 5 pairs for 11 s and leave -1. At level 0 the
  // last pair leaves 3.2 s, then a new board of 60 tiles at level 1 takes 2 s twice: -0.8 s, 56
  // tiles, and 2 pairs counted on the new board only.
  const Case kCases[] = {
      {"level 2, 20 tiles, 10 s", 10.0f, 20, 2, -1.0f, 2, false, false, 10, 5},
      {"level 0, 2 tiles, 5 s: a new board", 5.0f, 2, 0, -0.8f, 1, true, false, 56, 2},
      {"level 16, 4 tiles, 30 s: the match ends", 30.0f, 4, 16, 20.0f, 16, false, true, 0, 2},
      {"nothing paused", 0.0f, 20, 3, 0.0f, 3, false, false, 20, 0},
      {"a deficit carried", -0.5f, 20, 3, -0.5f, 3, false, false, 20, 0},
      {"an empty board at level 5", 1.0f, 0, 5, -2.0f, 6, true, false, 58, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const CatchUp out = simulateCatchUp(c.paused, c.tiles, c.level);
    EXPECT_NEAR(out.remaining, c.remaining, 1e-4);
    EXPECT_EQ(out.level, c.levelAfter);
    EXPECT_EQ(out.newBoard, c.newBoard);
    EXPECT_EQ(out.matchOver, c.over);
    // The row that ends the match is compared by time, level and flags only; its tile and pair
    // columns are not read.
    if (!c.over) {
      EXPECT_EQ(out.tilesLeft, c.tilesAfter);
      EXPECT_EQ(out.pairsOnBoard, c.pairs);
    }
  }
  EXPECT_FLOAT_EQ(secondsPerPair(0), 1.8f);
  EXPECT_FLOAT_EQ(secondsPerPair(16), 5.0f);
}

TEST(MatchRulesTest, BarsAfterAPause) {
  struct Case {
    const char* name;
    float percent, length, seconds;
    bool whole;
    float left, shown;
    bool ranOut;
  };
  // Percent of length gives the seconds left, from which the pause is taken. For the level bar, 50
  // % of 85 is 42.5 s, less 10 is 32.5 s, or 38.2 %, shown as 38; secondsLeft keeps the uncut
  // 32.5. A negative pause adds time: 40 + 1 = 41 s of 80, shown as 51 %. Reaching exactly 0
  // counts as run out.
  const Case kCases[] = {
      {"score bar, half left, 30 s", 50.0f, 180.0f, 30.0f, false, 60.0f, 100.0f / 3.0f, false},
      {"score bar, 30 s left, 30 s", 100.0f / 6.0f, 180.0f, 30.0f, false, 0.0f, 0.0f, true},
      {"level bar cut to a whole percent", 50.0f, 85.0f, 10.0f, true, 32.5f, 38.0f, false},
      {"a deficit gives time back", 50.0f, 80.0f, -1.0f, true, 41.0f, 51.0f, false},
      {"an empty bar ends at any pause", 0.0f, 80.0f, 0.0f, true, 0.0f, 0.0f, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const BarAfterPause bar = cutBar(c.percent, c.length, c.seconds, c.whole);
    EXPECT_NEAR(bar.secondsLeft, c.left, 1e-3);
    EXPECT_NEAR(bar.percent, c.shown, 1e-3);
    EXPECT_EQ(bar.ranOut, c.ranOut);
  }
}

TEST(MatchRulesTest, CountUpAlwaysEnds) {
  struct Case {
    const char* name;
    int64_t amount;
    float frame;
    int64_t step;
    float period;
  };
  // The period is five frames and the step about a 24th of the amount, so a count lasts about 2 s:
  // 5000 / 24 gives 208. For 3 the division gives 0, and the step is raised to 1, since a step of
  // 0 would never finish. The largest amount's step is slightly above an exact 24th, by about 3
  // parts in 100 million, which is the size of float rounding.
  const Case kCases[] = {
      {"5000 at 60 fps", 5000, 1.0f / 60.0f, 208, 5.0f / 60.0f},
      {"a zero frame time waits one frame interval", 5000, 0.0f, 208, 5.0f / 60.0f},
      {"a small stake steps by 1", 3, 1.0f / 60.0f, 1, 5.0f / 60.0f},
      {"the largest amount", kMax, 1.0f / 60.0f, 384307179655528448, 5.0f / 60.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // The third argument is the frame interval that replaces a frame time of 0.
    const CountUp up = countUpFor(c.amount, c.frame, 1.0f / 60.0f);
    EXPECT_EQ(up.step, c.step);
    EXPECT_FLOAT_EQ(up.period, c.period);
  }
}

// The slider at 0 %, 50 % and 100 %, and both branches of the random stake, per money value.
TEST_F(ScriptedRandom, SliderAndRandomStakeAtTheMoneyValuesThatMatter) {
  struct Case {
    int64_t money;
    int64_t slider0, slider50, slider100;
    int64_t shareLow, shareHigh;  // the proportional branch at u = 0 (20 %) and u just below 1 (80 %)
    std::vector<int64_t> fixed;   // the fixed branch, each choice in turn
  };
  const int64_t k24 = int64_t{1} << 24;
  const int64_t k25 = int64_t{1} << 25;
  // Stakes start at 1000 even when the money is 999. A float holds 24 significant bits, so at 100
  // % 2^24 + 1 comes out as 2^24, while 2^25 - 1 would round up to 2^25, above the money, and is
  // held at the money. The largest money would likewise round to 2^63, which no int64_t can hold.
  // Fixed choices above the money drop out: 4999 leaves only 1000, and 5000 adds 5000.
  const Case kCases[] = {
      {999, 1000, 1000, 1000, 1000, 1000, {1000}},
      {1000, 1000, 1000, 1000, 1000, 1000, {1000}},
      {4999, 1000, 2499, 4999, 1000, 3999, {1000}},
      {5000, 1000, 2500, 5000, 1000, 3999, {1000, 5000}},
      {123456, 1000, 61728, 123456, 24691, 98764, {1000, 5000, 50000, 100000}},
      {k24 + 1, 1000, k24 / 2, k24, 3355443, 13421772, {1000, 5000, 50000, 100000}},
      {k25 - 1, 1000, k24, k25 - 1, 6710886, 26843544, {1000, 5000, 50000, 100000}},
      {kMax,
       1000,
       int64_t{1} << 62,
       kMax,
       1844674544939892736,
       7378697629483820646,
       {1000, 5000, 50000, 100000}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.money);
    EXPECT_EQ(stake_money::sliderStake(0.0f, 100.0f, c.money), c.slider0);
    EXPECT_EQ(stake_money::sliderStake(50.0f, 100.0f, c.money), c.slider50);
    EXPECT_EQ(stake_money::sliderStake(100.0f, 100.0f, c.money), c.slider100);
    // The money is the ceiling except below 1000, where the minimum stake prevails.
    EXPECT_LE(stake_money::sliderStake(100.0f, 100.0f, c.money), std::max<int64_t>(c.money, 1000));

    // A first draw of 51 selects the proportional branch and the second is its u; the share is 20
    // % + 60 % * u.
    engine::scriptRandom({51, 0.0});
    const int64_t low = stake_money::randomStake(c.money);
    engine::scriptRandom({51, 0.99999994});
    const int64_t high = stake_money::randomStake(c.money);
    // The tolerance is relative, one millionth, to allow float rounding at large money; at a stake
    // of 1000 it still demands the exact number.
    EXPECT_NEAR(static_cast<double>(low), static_cast<double>(c.shareLow),
                1e-6 * static_cast<double>(c.shareLow));
    EXPECT_NEAR(static_cast<double>(high), static_cast<double>(c.shareHigh),
                1e-6 * static_cast<double>(c.shareHigh));
    EXPECT_LE(high, std::max<int64_t>(c.money, 1000));
    for (size_t i = 0; i < c.fixed.size(); ++i) {
      // A first draw of 50 selects the fixed branch, and the second is the index into the choices
      // the money allows.
      engine::scriptRandom({50, static_cast<double>(i)});
      EXPECT_EQ(stake_money::randomStake(c.money), c.fixed[i]) << "fixed choice " << i;
    }
  }
}

}  // namespace
