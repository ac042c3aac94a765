// ClassicLevelRules.cpp - the classic level's bands, layout, timer, stars, bonus and end-screen rules.
#include "classic/ClassicLevelRules.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace ClassicLevelRules {

// Works out the numbers of a classic level from its stored level and column count. The level is
// clamped and mapped to a column count, which then selects time limit, scale and cell places. The
// free functions keep no state. LevelClock does, and it learns its limit only in step, so
// barPercent, continueAt and chargeAbsence depend on a step having run.
int clampLevel(int storedLevel) {
  if (storedLevel >= kFirstLevel && storedLevel <= kLastLevel) return storedLevel;
  const int clamped = std::clamp(storedLevel, kFirstLevel, kLastLevel);
  engine::log("classic: stored level %d is outside 0..%d, playing %d", storedLevel, kLastLevel, clamped);
  return clamped;
}

int columnsForLevel(int storedLevel) {
  const int level = clampLevel(storedLevel);
  if (level <= 17) return 12;
  if (level <= 33) return 14;
  if (level <= 50) return 16;
  if (level <= 67) return 18;
  return 20;
}

float timeLimitForColumns(int cols) {
  static constexpr float kLimits[] = {120.0f, 150.0f, 130.0f, 150.0f, 140.0f};
  // The table starts at 12 columns: 14 gives index 2 and 130 seconds, while 18 gives index 6, past
  // the end, and falls back to 150.
  const int index = cols - 12;
  if (index < 0 || index >= static_cast<int>(std::size(kLimits))) return 150.0f;
  return kLimits[index];
}

float tileScaleForColumns(int cols) {
  if (cols == 18) return 0.8911f;
  if (cols == 20) return 0.82608694f;
  return 1.0f;
}

float firstColumnXForColumns(int cols) {
  if (cols <= 12) return 286.0f;
  if (cols <= 14) return 217.0f;
  return 148.0f;
}

float topOffsetForColumns(int cols) { return cols == 20 ? 267.5f : 277.5f; }

CellPlace cellPlace(int cols, int row, int column) {
  const float scale = tileScaleForColumns(cols);
  const float top = topRowYForColumns(cols);
  const float rowStep = kTileHeight * scale;
  const float columnStep = kTileWidth * scale;
  CellPlace place;
  place.y = row == 0 ? top + rowStep : top - rowStep * static_cast<float>(row - 1);
  // With 12 columns, row 3 and column 2 give x = 286 + 69 = 355 and y = top - 140; border column 0
  // lands at 217.
  place.x = firstColumnXForColumns(cols) + columnStep * static_cast<float>(column - 1);
  return place;
}

int starsForBarPercent(float percent) {
  const float f = percent / 100.0f;
  if (f >= 0.5f) return 3;
  if (f >= 0.35f) return 2;
  return 1;
}

int64_t bonusFor(int stars, int rows, int cols) {
  return static_cast<int64_t>(stars) * static_cast<int64_t>(rows) * static_cast<int64_t>(cols);
}

// The inverse of barPercent: with a limit of 120, 25 percent left means 120 x 75 / 100 = 90
// seconds used.
float elapsedForPercent(float timeLimit, int percent) {
  return timeLimit * static_cast<float>(100 - percent) / 100.0f;
}

LevelClock::Step LevelClock::step(float dt, float limit) {
  elapsed += dt;
  timeLimit = limit;
  return elapsed > timeLimit ? Step::OutOfTime : Step::InTime;
}

float LevelClock::barPercent() const {
  if (timeLimit <= 0.0f) return 100.0f;
  if (elapsed > timeLimit) return 0.0f;
  return 100.0f - elapsed / timeLimit * 100.0f;
}

void LevelClock::giveBack(float seconds) { elapsed = std::max(0.0f, elapsed - seconds); }

void LevelClock::continueAt(int percent) { elapsed = elapsedForPercent(timeLimit, percent); }

LevelClock::Return LevelClock::chargeAbsence(float awaySeconds) {
  const float away = std::max(0.0f, awaySeconds);
  awayTotal += away;
  // Returns before elapsed is touched. Absences of 100 and then 80 seconds reach 180 and end the
  // attempt.
  if (awayTotal >= kAwayLimitSeconds) return Return::AwayTooLong;
  // Before the first timer step the limit is still 0: an absence in the intro costs no level time.
  elapsed = std::min(timeLimit, elapsed + away);
  return Return::GoesOn;
}

// The fraction is cut before adding: 59.9 gives 75, and 90 is capped at 100.
int percentAfterItem(float percent) { return std::min(static_cast<int>(percent) + 16, 100); }

int percentAfterAd(float percent) { return std::min(static_cast<int>(percent) + 15, 100); }

bool itemSpendsAt(float percent) { return static_cast<int>(percent) < 100; }

std::string itemTimeLabel(int percent) {
  const float t = static_cast<float>(percent) * 1.8f;
  const int minutes = static_cast<int>(t / 60.0f);
  const int seconds = static_cast<int>(t - static_cast<float>(minutes) * 60.0f);
  return std::to_string(minutes) + ":" + std::to_string(seconds);
}

std::string adTimeLabel(int percent) {
  // 75 gives "2:30", and 33 gives "1:6" since seconds are not padded.
  return std::to_string(percent / 30) + ":" + std::to_string((percent % 30) * 2);
}

int64_t countUpStep(float tickPeriod, int64_t targetScore) {
  const float step = tickPeriod * static_cast<float>(targetScore) * 0.5f;
  // At 0 the count-up would never end and the next button would never show.
  return std::max<int64_t>(1, static_cast<int64_t>(step));
}

InterstitialChoice backInterstitial(int storedLevel, int counter) {
  if (storedLevel >= 30) return {true, counter};
  const int raised = counter + 1;
  // From a counter of 0 the first call shows nothing and stores 1; the second stores 2 and shows
  // one.
  return {raised % 2 == 0, raised};
}

InterstitialChoice nextInterstitial(int counter) { return {true, counter + 1}; }

}  // namespace ClassicLevelRules
