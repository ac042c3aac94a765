// ClassicRunProgress.cpp - the classic run's saves through the profile's setters.
#include "classic/ClassicRunProgress.h"

#include "classic/ClassicLevelRules.h"
#include "manager/UserManager.h"
#include "utils/SaturatingAdd.h"

namespace ClassicRunProgress {

ClearedLevel saveClearedLevel(int64_t levelScore, int64_t bonus) {
  UserManager* user = UserManager::getInstance();
  user->setTotalPlayNum(saturatingAdd(user->getTotalPlayNum(), 1), UserManager::SAVE_LOCAL_AND_SERVER);

  ClearedLevel saved;
  saved.clearedLevel = ClassicLevelRules::clampLevel(user->getCurrentLevel());
  saved.previousScore = user->getCurrentScore();
  // The run score is kept as a 32-bit value.
  const auto total = static_cast<int32_t>(levelScore + bonus + saved.previousScore);
  saved.runTotal = total;
  if (saved.clearedLevel == ClassicLevelRules::kLastLevel) {
    user->setCurrentLevel(ClassicLevelRules::kFirstLevel);
    user->setCurrentScore(0);
  } else {
    user->setCurrentLevel(saved.clearedLevel + 1);
    user->setCurrentScore(total);
  }
  // After the last level the run's total is what the best score is measured against, not the
  // reset run score.
  saved.newBestScore = settleBestScore(saved.runTotal);
  user->setMoney(saturatingAdd(user->getMoney(), kLevelMoney), UserManager::SAVE_LOCAL_AND_SERVER);
  return saved;
}

bool settleBestScore(int64_t runScore) {
  UserManager* user = UserManager::getInstance();
  if (user->getScore() >= runScore) return false;
  user->setScore(runScore, UserManager::SAVE_LOCAL_AND_SERVER);
  return true;
}

void restartRun() {
  UserManager* user = UserManager::getInstance();
  user->setCurrentLevel(ClassicLevelRules::kFirstLevel);
  user->setCurrentScore(0);
}

}  // namespace ClassicRunProgress
