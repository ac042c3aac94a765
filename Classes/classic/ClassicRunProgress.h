// ClassicRunProgress.h - the classic run's saves: a cleared level, a run left to the menu, a restart.
//
// Every write goes through a profile setter, so each one rewrites the user file; the screens call
// these and show what was saved.
#pragma once

#include <cstdint>

namespace ClassicRunProgress {

// What saving a cleared level stored.
struct ClearedLevel {
  int clearedLevel = 0;   // the stored level before the save (clamped into 0..84)
  int previousScore = 0;  // the run score before this level was added
  int64_t runTotal = 0;   // previous run score + level score + bonus
  bool newBestScore = false;
};

// Money paid for every cleared level.
constexpr int64_t kLevelMoney = 100;

// In this order: total plays + 1; the next level and the run score (level 0 and score 0 after
// the last level); a better best score from the run's total; 100 more money.
ClearedLevel saveClearedLevel(int64_t levelScore, int64_t bonus);

// The best score after a run left to the menu: raised (and true) when `runScore` beats it.
bool settleBestScore(int64_t runScore);

// Starts the run again from level 0 with score 0; the best score stays.
void restartRun();

}  // namespace ClassicRunProgress
