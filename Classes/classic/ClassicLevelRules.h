// ClassicLevelRules.h - the numbers of a classic level: its band, layout, timer, stars and bonus.
//
// Plain functions and one small clock, so the screens only show what these decide and the tables
// can be tested without a scene.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/DesignSize.h"

namespace ClassicLevelRules {

constexpr int kFirstLevel = 0;
constexpr int kLastLevel = 84;  // stored levels are 0-based: 85 levels
constexpr int kLevelCount = kLastLevel + 1;
constexpr int kRows = 6;
constexpr float kTileWidth = 69.0f;
constexpr float kTileHeight = 70.0f;
using engine::kDesignHeight;
// Total time in the background after which an attempt ends.
constexpr float kAwayLimitSeconds = 180.0f;

// A stored level outside 0..84 is brought into it (and logged once per call).
int clampLevel(int storedLevel);

// Inner columns of a stored level: 12, 14, 16, 18 or 20.
int columnsForLevel(int storedLevel);
// The time limit looked up by column count (12 -> 120, 13 -> 150, 14 -> 130, 15 -> 150,
// 16 -> 140; any other count 150).
float timeLimitForColumns(int cols);
// 0.8911 for 18 columns, 0.82608694 for 20, otherwise 1.
float tileScaleForColumns(int cols);
// x of playfield column 1: 286 (12 columns), 217 (14), 148 (16 and more).
float firstColumnXForColumns(int cols);
// Distance of playfield row 1 below the design top: 277.5, or 267.5 for 20 columns.
float topOffsetForColumns(int cols);
// y of playfield row 1.
inline float topRowYForColumns(int cols) { return kDesignHeight - topOffsetForColumns(cols); }

// Where a cell of the grid with border (row 0..rows+1, column 0..cols+1) is shown.
struct CellPlace {
  float x = 0.0f;
  float y = 0.0f;
};
CellPlace cellPlace(int cols, int row, int column);

// Stars from the bar's percentage: 3 from 50 %, 2 from 35 %, otherwise 1.
int starsForBarPercent(float percent);
// stars x rows x cols.
int64_t bonusFor(int stars, int rows, int cols);
// The used time that leaves `percent` of the bar (1 to 100).
float elapsedForPercent(float timeLimit, int percent);

// The level timer of one attempt: time used, the limit stored by every step, and the time away.
class LevelClock {
 public:
  enum class Step { InTime, OutOfTime };
  enum class Return { GoesOn, AwayTooLong };

  // One frame of play: adds dt, stores the limit, and reports whether time has run out
  // (elapsed equal to the limit is still in time).
  Step step(float dt, float limit);
  // The bar's percentage: 100 at the start, 0 when the time is used up.
  float barPercent() const;
  // Gives time back (an item): elapsed never goes below 0.
  void giveBack(float seconds);
  // Continues with the bar at `percent` of the limit.
  void continueAt(int percent);
  // An absence of `awaySeconds` (negative counts as 0) is charged once, capped at the limit;
  // the away limit applies to the total of every absence.
  Return chargeAbsence(float awaySeconds);

  float elapsed = 0.0f;
  float timeLimit = 0.0f;
  float awayTotal = 0.0f;
};

// --- the out-of-time screen
// An adding-time item: the integer part + 16, at most 100.
int percentAfterItem(float percent);
// A watched ad: the integer part + 15, at most 100.
int percentAfterAd(float percent);
// An item is spent only while the bar can still grow.
bool itemSpendsAt(float percent);
// The label after an item: 1.8 s per point as "m:s" without leading zeros (59 -> "1:46").
std::string itemTimeLabel(int percent);
// The label after an ad: 2 s per point, "b / 30 : (b mod 30) x 2" (100 -> "3:20").
std::string adTimeLabel(int percent);

// --- the level-cleared screen
// The count-up step: the integer part of T x target x 0.5 in single precision, at least 1.
int64_t countUpStep(float tickPeriod, int64_t targetScore);
// Interstitial of the back confirmation: a stored level of 30 or more shows one every time and
// leaves the counter; below, the counter goes up and an even count shows one.
struct InterstitialChoice {
  bool show = false;
  int counter = 0;
};
InterstitialChoice backInterstitial(int storedLevel, int counter);
// The next button shows one every time and raises the counter.
InterstitialChoice nextInterstitial(int counter);

}  // namespace ClassicLevelRules
