// MatchStakeTest.cpp - the stake's life: every way out of a match against the next main menu's charge,
// with the database's stale stake standing in for a lost write of 0; the settlement's one user-file write.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "profile/ProfileFixture.h"
#include "versus/MatchStake.h"

namespace profile_test {
namespace {

// Both ends of int64_t, where plain signed arithmetic would overflow, which is undefined in C++.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Results beyond either end stop at that end, with the sign of the true result: kMax times -2
// gives kMin. lossOf takes the money first and the stake second, and a negative value in either
// place makes the loss 0 rather than a gain.
TEST(StakeMoneyTest, SaturatingArithmetic) {
  EXPECT_EQ(stake_money::add(1, 2), 3);
  EXPECT_EQ(stake_money::add(kMax, 1), kMax);
  EXPECT_EQ(stake_money::add(kMax - 5, kMax), kMax);
  EXPECT_EQ(stake_money::add(kMin, -1), kMin);
  EXPECT_EQ(stake_money::multiply(123456, 9), 1111104);
  EXPECT_EQ(stake_money::multiply(kMax / 4, 9), kMax) << "the opponent's money, up to 9x the player's";
  EXPECT_EQ(stake_money::multiply(kMax, -2), kMin);
  EXPECT_EQ(stake_money::lossOf(500, 300), 300);
  EXPECT_EQ(stake_money::lossOf(200, 300), 200) << "a loss takes at most the money there is";
  EXPECT_EQ(stake_money::lossOf(-7, 300), 0);
  EXPECT_EQ(stake_money::lossOf(500, -3), 0);
}

class MatchStakeTest : public ProfileTest {
 protected:
  // The next main menu: the profile as a new process would read it, the start-up read bringing the
  // database's stake back, then the menu's check.
  int64_t nextMenuCharge(bool reload, int64_t databaseStake) {
    // init() reads the profile from the file again, so only what was saved survives. Without it
    // the values in memory carry over, as when the player merely returns to the menu.
    if (reload) user()->init();
    // Comes after init(), in the order of a real start, so that the stale stake lies on top of the
    // freshly read profile.
    if (databaseStake > 0) user()->setStartGameFee(databaseStake, UserManager::SAVE_LOCAL);
    return MatchStake::settleAbandoned();
  }
};

TEST_F(MatchStakeTest, EveryWayOutChargesNothingOrTheStakeOnce) {
  loadProfile(R"({"money": 10000})");
  struct Case {
    const char* name;
    std::function<void()> wayOut;
    bool reload;         // the process ended: the profile is read again
    bool staleDatabase;  // the database's write of 0 was lost: it still holds the stake
    int64_t charged;     // by the next menu
    int64_t moneyAfter;  // after that menu
  };
  const int64_t stake = 3000;
  // A stake that is chosen but not yet at risk; leaving from here must cost nothing.
  const auto chosen = [stake] { MatchStake::choose(stake); };
  // Choosing must come before putAtRisk(), which puts the chosen stake at risk; from here on
  // leaving costs the stake.
  const auto started = [stake] {
    MatchStake::choose(stake);
    MatchStake::putAtRisk();
  };
  // An abandoned match is charged by the next menu: 10000 - 3000 = 7000. A settled one has already
  // moved its money, so the menu charges 0 and the total stays at 13000 or 7000. The stale rows
  // with a charge of 0 require that a startGameFee brought back by the database is not taken for a
  // stake at risk.
  const Case kCases[] = {
      {"search failure",
       [&] {
         chosen();
         MatchStake::drop();
       },
       false, false, 0, 10000},
      {"search failure, stale database",
       [&] {
         chosen();
         MatchStake::drop();
       },
       true, true, 0, 10000},
      {"exit before the start", chosen, false, false, 0, 10000},
      {"process end before the start", chosen, true, true, 0, 10000},
      {"exit after the start", started, false, false, stake, 7000},
      {"network stop after the start", started, false, true, stake, 7000},
      {"process end after the start", started, true, false, stake, 7000},
      {"process end after the start, stale database", started, true, true, stake, 7000},
      {"result: a win",
       [&] {
         started();
         MatchStake::settle(true);
       },
       false, false, 0, 13000},
      {"result: a win, stale database",
       [&] {
         started();
         MatchStake::settle(true);
       },
       true, true, 0, 13000},
      {"result: a loss",
       [&] {
         started();
         MatchStake::settle(false);
       },
       false, false, 0, 7000},
      {"result: a loss, stale database",
       [&] {
         started();
         MatchStake::settle(false);
       },
       true, true, 0, 7000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Every row starts again from 10000, so no charge or win carries over from the row before.
    loadProfile(R"({"money": 10000})");
    c.wayOut();
    EXPECT_EQ(nextMenuCharge(c.reload, c.staleDatabase ? stake : 0), c.charged);
    // This call always reloads, so it passes only if the first menu's clearing of the stake
    // reached the file and not just memory.
    EXPECT_EQ(nextMenuCharge(true, c.staleDatabase ? stake : 0), 0) << "a second menu charges nothing";
    EXPECT_EQ(user()->getMoney(), c.moneyAfter);
    // Memory and file must agree, or the next start would bring back the old money.
    EXPECT_EQ(storedUser()["user"]["money"].GetInt64(), c.moneyAfter);
    EXPECT_EQ(storedUser()["user"]["matchStake"].GetInt64(), 0);
    // The stale fee was set again just before the second menu, so 0 here means that the check
    // clears it as well.
    EXPECT_EQ(user()->getStartGameFee(), 0);
  }
}

TEST_F(MatchStakeTest, OnlyTheStartWritesTheStakeFileFirstThenDatabase) {
  loadProfile(R"({"money": 10000})");
  MatchStake::choose(5000);
  // Choosing leaves the count at 0, so the single write counted below belongs to putAtRisk()
  // alone.
  EXPECT_EQ(fileWrites, 0);
  EXPECT_TRUE(received().empty()) << "a chosen stake is not sent anywhere";
  MatchStake::putAtRisk();
  EXPECT_EQ(fileWrites, 1);
  // The stake is kept in two places under different names: matchStake in the user file and
  // startGameFee in the database.
  EXPECT_EQ(storedUser()["user"]["matchStake"].GetInt64(), 5000);
  EXPECT_EQ(received().at("users/player_1/startGameFee"), services::Variant::FromInt64(5000));
}

TEST_F(MatchStakeTest, SettlementIsOneFileWriteWithResultMoneyAndClearedStake) {
  struct Case {
    const char* name;
    const char* profile;
    bool won;
    int64_t stake;
    // What really moved, which may be less than the stake.
    int64_t amount;
    int64_t money;
    int wins, losses, streak, plays;
  };
  // A loss of 4000 with 2500 in hand takes 2500 and leaves 0. A win of 5000 that would pass the
  // limit pays only the 807 still missing to it. The counts follow from a profile that starts with
  // 3 wins, 2 losses and 5 plays.
  const Case kCases[] = {
      {"win", R"({"money": 10000})", true, 4000, 4000, 14000, 4, 2, 1, 6},
      {"loss", R"({"money": 10000})", false, 4000, 4000, 6000, 3, 3, -1, 6},
      {"loss above the money", R"({"money": 2500})", false, 4000, 2500, 0, 3, 3, -1, 6},
      {"win at the money's limit", R"({"money": 9223372036854775000})", true, 5000, 807, kMax, 4, 2, 1, 6},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    loadProfile(c.profile);
    // Clears what earlier rows sent, so the values read at the end of the row come from this
    // match.
    servertest::removeNodes({"users", "tracking"});
    MatchStake::choose(c.stake);
    MatchStake::putAtRisk();
    // putAtRisk() has written the file itself; resetting here makes the count cover the settlement
    // alone.
    fileWrites = 0;
    const MatchStake::Settlement s = MatchStake::settle(c.won);
    // Money, record and cleared stake must go out in one write. With several, a process that ended
    // between them could leave the result paid and the stake still at risk, to be charged again.
    EXPECT_EQ(fileWrites, 1);
    EXPECT_EQ(s.won, c.won);
    EXPECT_EQ(s.stake, c.stake);
    EXPECT_EQ(s.amount, c.amount);
    const rapidjson::Document stored = storedUser();
    EXPECT_EQ(stored["user"]["money"].GetInt64(), c.money);
    EXPECT_EQ(stored["user"]["winNum"].GetInt64(), c.wins);
    EXPECT_EQ(stored["user"]["lossNum"].GetInt64(), c.losses);
    EXPECT_EQ(stored["user"]["winContinusNum"].GetInt(), c.streak);
    EXPECT_EQ(stored["user"]["totalPlayNum"].GetInt(), c.plays);
    EXPECT_EQ(stored["user"]["matchStake"].GetInt64(), 0);
    // 1 marks a win and -1 a loss; it is set back to 0 afterwards so that the next row starts
    // without a result.
    EXPECT_EQ(user()->getSoloResult(), c.won ? 1 : -1);
    user()->setSoloResult(0);
    const auto leaves = received();
    EXPECT_EQ(leaves.at("users/player_1/startGameFee"), services::Variant::FromInt64(0));
    EXPECT_EQ(leaves.at("users/player_1/money"), services::Variant::FromInt64(c.money));
  }
}

TEST_F(MatchStakeTest, TheRewardPaysTheWinAgainOrGivesBackOnlyWhatTheLossTook) {
  loadProfile(R"({"money": 2500})");
  MatchStake::choose(4000);
  MatchStake::putAtRisk();
  // The settlement is kept because payReward() works from it: its amount, here 2500, and not the
  // stake of 4000, is what comes back.
  const MatchStake::Settlement lost = MatchStake::settle(false);
  EXPECT_EQ(user()->getMoney(), 0);
  MatchStake::payReward(lost);
  EXPECT_EQ(user()->getMoney(), 2500);

  MatchStake::choose(2000);
  MatchStake::putAtRisk();
  // The win first brings 2500 + 2000 = 4500, and the reward pays the same 2000 once more, which
  // makes 6500.
  const MatchStake::Settlement won = MatchStake::settle(true);
  MatchStake::payReward(won);
  EXPECT_EQ(user()->getMoney(), 6500);
}

}  // namespace
}  // namespace profile_test
