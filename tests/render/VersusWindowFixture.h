// VersusWindowFixture.h - game screens in a shown window with a player ready for a versus match: the
// network up, a named player with money, a stake chosen, and the same draws every run.
#pragma once

#include <string>
#include <vector>

#include "GameScreensWindowFixture.h"
#include "app/JavaBridge.h"
#include "engine/base/Random.h"
#include "engine/platform/JniHelper.h"
#include "manager/UserManager.h"
#include "versus/MatchStake.h"

class VersusWindowTest : public GameScreensWindowTest {
 protected:
  void SetUp() override {
    GameScreensWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    engine::seedRandom(11);
    engine::JniHelper::registerDesktopMethod(
        JavaBridge::kAppActivityClass, "isNetworkAvailable", JavaBridge::kIsNetworkAvailableSignature,
        [](const std::vector<std::string>&) -> engine::JavaValue { return true; });
    UserManager* user = UserManager::getInstance();
    user->setUserName("Anna Trần", UserManager::SAVE_LOCAL);
    user->setMoney(250000, UserManager::SAVE_LOCAL);
    MatchStake::choose(5000);
  }
  void TearDown() override {
    engine::JniHelper::clearDesktopMethods();
    GameScreensWindowTest::TearDown();
  }
};
