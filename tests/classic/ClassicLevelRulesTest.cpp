// ClassicLevelRulesTest.cpp - the classic level's tables: bands, layout, stars and bonus, the level
// clock with absences, the out-of-time screen's percentages and labels, the end screen's rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/ClassicLevelRules.h"
#include "engine/base/Log.h"

using namespace ClassicLevelRules;

// Each band is checked at its first and last level, so a boundary moved by one level fails: 17 has
// 12 columns and 18 has 14. The first column starts further left as boards widen, down to 148;
// from 18 columns on the tiles shrink instead, and only the 20-column board has a higher top row.
TEST(ClassicLevelRules, BandsGiveColumnsLimitScaleAndPlaces) {
  struct Case {
    int level;
    int cols;
    float limit;
    float scale;
    float firstX;
    float topY;
  };
  const Case kCases[] = {
      {0, 12, 120, 1.0f, 286, 622.5f},         {17, 12, 120, 1.0f, 286, 622.5f},
      {18, 14, 130, 1.0f, 217, 622.5f},        {33, 14, 130, 1.0f, 217, 622.5f},
      {34, 16, 140, 1.0f, 148, 622.5f},        {50, 16, 140, 1.0f, 148, 622.5f},
      {51, 18, 150, 0.8911f, 148, 622.5f},     {67, 18, 150, 0.8911f, 148, 622.5f},
      {68, 20, 150, 0.82608694f, 148, 632.5f}, {84, 20, 150, 0.82608694f, 148, 632.5f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.level);
    const int cols = columnsForLevel(c.level);
    EXPECT_EQ(cols, c.cols);
    EXPECT_FLOAT_EQ(timeLimitForColumns(cols), c.limit);
    EXPECT_FLOAT_EQ(tileScaleForColumns(cols), c.scale);
    EXPECT_FLOAT_EQ(cellPlace(cols, 1, 1).x, c.firstX);
    EXPECT_FLOAT_EQ(cellPlace(cols, 1, 1).y, c.topY);
  }
}

// Only 12, 14 and 16 columns have a limit of their own; each other count tried gets 150 s.
TEST(ClassicLevelRules, TimeLimitTableIsByColumnCount) {
  // Odd counts never come from a band, but the table answers for them as it stands.
  const std::vector<std::pair<int, float>> kCases = {{11, 150}, {12, 120}, {13, 150}, {14, 130},
                                                     {15, 150}, {16, 140}, {17, 150}, {20, 150}};
  for (const auto& [cols, limit] : kCases) {
    SCOPED_TRACE(cols);
    EXPECT_FLOAT_EQ(timeLimitForColumns(cols), limit);
  }
}

// The valid range is 0 to 84. Values outside it are pulled to the nearer end, and each such
// clampLevel call logs one line.
TEST(ClassicLevelRules, StoredLevelOutsideTheRunIsClampedAndLogged) {
  std::vector<std::string> lines;
  // The sink fills the local vector, so it is put back at the end. The checks between do not leave
  // the test early, so that line is reached even when one fails.
  engine::LogSink previous = engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(clampLevel(85), 84);
  EXPECT_EQ(clampLevel(-3), 0);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(clampLevel(40), 40);
  EXPECT_EQ(lines.size(), 2u) << "a level inside the run is not logged";
  // The column lookup accepts a level past the end as well and answers like level 84.
  EXPECT_EQ(columnsForLevel(85), 20);
  engine::setLogSink(previous);
}

// Places follow from the first cell by whole steps: column 12 is 286 + 11 x 69 = 1045. Row 0 and
// column 0 are border cells and lie one step outside; y falls as the row number grows.
TEST(ClassicLevelRules, GridPlacesIncludeTheBorder) {
  // 12 columns: column 1 at 286, column 12 at 1045, the left border one step before.
  EXPECT_FLOAT_EQ(cellPlace(12, 1, 12).x, 1045.0f);
  EXPECT_FLOAT_EQ(cellPlace(12, 1, 0).x, 286.0f - 69.0f);
  EXPECT_FLOAT_EQ(cellPlace(12, 0, 1).y, 622.5f + 70.0f);
  // Row 6 lies five steps below row 1, at 622.5 - 350 = 272.5.
  EXPECT_FLOAT_EQ(cellPlace(12, 6, 1).y, 622.5f - 5 * 70.0f);
  // 20 columns: steps of about 57 by 58.
  EXPECT_NEAR(cellPlace(20, 1, 2).x - cellPlace(20, 1, 1).x, 57.0f, 0.01f);
  // The step is 70 x 0.82608694, about 57.826, hence a tolerance instead of an exact comparison.
  EXPECT_NEAR(cellPlace(20, 1, 1).y - cellPlace(20, 2, 1).y, 57.826f, 0.01f);
}

// Both thresholds belong to the better rating: 50 still gives three stars and 35 still gives two.
// One star is the least, even with an empty bar.
TEST(ClassicLevelRules, StarsAndBonusByBarPercentage) {
  struct Case {
    float percent;
    int stars;
  };
  const Case kCases[] = {{100, 3}, {50, 3}, {49.9f, 2}, {35, 2}, {34.9f, 1}, {0, 1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(starsForBarPercent(c.percent), c.stars);
  }
  // Stars times rows times columns: 3 x 6 x 20 = 360, and below 1 x 6 x 12 = 72.
  EXPECT_EQ(bonusFor(3, kRows, 20), 360);
  EXPECT_EQ(bonusFor(1, kRows, 12), 72);
}

// Each step adds the seconds passed and is given the level's limit. Two steps of 60 reach exactly
// 120, which is in time with an empty bar; another 0.01 s ends it.
TEST(ClassicLevelRules, ClockRunsOutOnlyAfterTheLimit) {
  LevelClock clock;
  EXPECT_EQ(clock.step(60.0f, 120.0f), LevelClock::Step::InTime);
  EXPECT_FLOAT_EQ(clock.barPercent(), 50.0f);
  EXPECT_EQ(clock.step(60.0f, 120.0f), LevelClock::Step::InTime) << "exactly the limit is in time";
  EXPECT_FLOAT_EQ(clock.barPercent(), 0.0f);
  EXPECT_EQ(clock.step(0.01f, 120.0f), LevelClock::Step::OutOfTime);

  // The argument is the bar percentage to go on from, and the limit is the one kept from the last
  // step: 100 % puts the clock at 0, while 1 % leaves 1.2 s, so the clock stands at 118.8.
  clock.continueAt(100);
  EXPECT_FLOAT_EQ(clock.elapsed, 0.0f);
  clock.continueAt(1);
  EXPECT_FLOAT_EQ(clock.elapsed, 118.8f);
  clock.elapsed = 5.0f;
  clock.giveBack(20.0f);
  EXPECT_FLOAT_EQ(clock.elapsed, 0.0f) << "adding time never goes below 0";
}

// Two sums are kept apart: the time away in all, which ends the attempt at 180 s, and the level
// clock, which stops at the limit. The absence that ends the attempt is not charged, so 90 + 90
// leaves 90 on the clock.
TEST(ClassicLevelRules, AbsencesAreChargedOnceAndEndTheAttemptAtTheLimit) {
  struct Case {
    const char* name;
    float usedBefore;
    float limit;
    std::vector<float> absences;
    float elapsed;
    LevelClock::Return last;
  };
  const Case kCases[] = {
      {"30 s then 10 s costs 40 s", 0, 120, {30, 10}, 40, LevelClock::Return::GoesOn},
      {"capped at the limit", 30, 120, {170}, 120, LevelClock::Return::GoesOn},
      {"100 s then 90 s ends the attempt", 0, 150, {100, 90}, 100, LevelClock::Return::AwayTooLong},
      {"exactly 180 s in all ends it", 0, 150, {90, 90}, 90, LevelClock::Return::AwayTooLong},
      {"a negative period counts as none", 10, 120, {-50}, 10, LevelClock::Return::GoesOn},
      {"during the intro no level time", 0, 0, {40}, 0, LevelClock::Return::GoesOn},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new clock for each case, since the total time away is carried from one absence to the
    // next.
    LevelClock clock;
    clock.elapsed = c.usedBefore;
    // Set by hand because no step has run here. With the intro's limit of 0 the cap leaves nothing
    // to charge.
    clock.timeLimit = c.limit;
    LevelClock::Return last = LevelClock::Return::GoesOn;
    // Only the last answer is kept, so the absences before it are checked through the elapsed time
    // alone.
    for (float away : c.absences) last = clock.chargeAbsence(away);
    EXPECT_FLOAT_EQ(clock.elapsed, c.elapsed);
    EXPECT_EQ(last, c.last);
  }
}

// An item adds 16 points and an ad 15, cut to a whole number and capped at 100: 43.7 gives 59 and
// 58. The labels take that percentage of 180 s for an item and 200 s for an ad, so 59 % is 106 s
// or 1:46, and 58 % is 116 s or 1:56. Seconds are not padded, hence 3:0.
TEST(ClassicLevelRules, LosingScreenPercentagesAndLabels) {
  struct Case {
    float bar;
    int afterItem;
    std::string itemLabel;
    int afterAd;
    std::string adLabel;
  };
  const Case kCases[] = {
      {43.7f, 59, "1:46", 58, "1:56"},
      {90.0f, 100, "3:0", 100, "3:20"},
      {0.0f, 16, "0:28", 15, "0:30"},
      {99.9f, 100, "3:0", 100, "3:20"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bar);
    EXPECT_EQ(percentAfterItem(c.bar), c.afterItem);
    EXPECT_EQ(itemTimeLabel(c.afterItem), c.itemLabel);
    EXPECT_EQ(percentAfterAd(c.bar), c.afterAd);
    EXPECT_EQ(adTimeLabel(c.afterAd), c.adLabel);
  }
  // Six items from 0 give 16 ... 96, a seventh 100; at 100 no further item is spent.
  float bar = 0.0f;
  // Each result is fed back as the next bar value. The seventh item would reach 112 and is capped
  // at 100.
  std::vector<int> seen;
  for (int i = 0; i < 7; ++i)
    seen.push_back(static_cast<int>(bar = static_cast<float>(percentAfterItem(bar))));
  EXPECT_EQ(seen, (std::vector<int>{16, 32, 48, 64, 80, 96, 100}));
  // An item is spent as long as the bar is below full, even if only a fraction of a point can be
  // gained.
  EXPECT_TRUE(itemSpendsAt(96.0f));
  EXPECT_TRUE(itemSpendsAt(99.9f));
  EXPECT_FALSE(itemSpendsAt(100.0f));
}

TEST(ClassicLevelRules, EndScreenCountUpStepAndInterstitials) {
  // The first argument is about 0.0833, and 0.0833 x 600 is 50; the step is half of that.
  EXPECT_EQ(countUpStep(1.0f / 60.0f * 10 * 0.5f, 600), 25);
  EXPECT_EQ(countUpStep(0.0f, 600), 1) << "a step of 0 would never end the count-up";
  // Here the share of 3 is below one, so the minimum of 1 applies.
  EXPECT_EQ(countUpStep(0.08333f, 3), 1);

  struct Case {
    const char* name;
    int level;
    int counter;
    bool show;
    int after;
  };
  const Case kCases[] = {
      {"level 30 shows and keeps the counter", 30, 3, true, 3},
      {"level 29, odd after the raise", 29, 0, false, 1},
      {"level 29, even after the raise", 29, 1, true, 2},
      {"level 0", 0, 5, true, 6},
  };
  // Below level 30 the counter is raised first and an even result shows the ad: 0 becomes 1 and
  // shows none, 1 becomes 2 and shows one. Level 30 shows it without touching the counter.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const InterstitialChoice choice = backInterstitial(c.level, c.counter);
    EXPECT_EQ(choice.show, c.show);
    EXPECT_EQ(choice.counter, c.after);
  }
  // The raised counter is 5, which is odd, and the ad is still shown: the way to the next level
  // does not follow the even rule used for going back.
  const InterstitialChoice next = nextInterstitial(4);
  EXPECT_TRUE(next.show);
  EXPECT_EQ(next.counter, 5);
}
