// VersusFlowTest.cpp - whole versus matches on the real Director through touches, from the main menu's
// mode button and the stake popup through the search, the intro and countdown, the match and the result
// to the menu button; then the user file and the local server's record are read back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/base/Random.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "manager/AdsManager.h"
#include "manager/ChatManager.h"
#include "manager/GameManager.h"
#include "manager/JsonManager.h"
#include "manager/LanguageManager.h"
#include "manager/LeaderboardManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "services/admob/AdMob.h"
#include "support/LocalServerFixture.h"
#include "support/ScreenTest.h"
#include "ui/CommonPopup.h"
#include "versus/BetMoneyPopup.h"
#include "versus/FindingScene.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"
#include "versus/SoloResultLayer.h"
#include "versus/SoloResultScene.h"
#include "versus/VersusOutsideCalls.h"

namespace {

using testsupport::kFrameSeconds;

class NamedOpponents : public GameManager {
 public:
  std::vector<CommonUserInfor> getFacebookAIers() const override { return {}; }
  std::vector<std::string> getAINames() const override { return {"Lan"}; }
};

constexpr const char* kPlayer = "flow_player";

class VersusFlowTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadGameSheets();
    config.emplace(std::make_unique<NamedOpponents>());
    leaderboards.emplace();
    chat.emplace();
    ads.emplace();
    services::admob::setStandInBehaviour(services::admob::StandInBehaviour());
    engine::scriptRandom({});
    engine::seedRandom(5);
    engine::Clock::setManual(1.0e9, 1000.0);
    VersusOutsideCalls::record() = {};
    servertest::removeNodes({"users", "tracking"});
    UserManager* user = UserManager::getInstance();
    user->setUserName("Flow", UserManager::SAVE_LOCAL);
    user->setUserID(kPlayer);
  }
  void TearDown() override {
    servertest::flushGameDatabase();
    engine::Director::getInstance()->resetForTests();
    services::admob::drainForTesting();
    ads.reset();
    services::admob::Terminate();
    chat.reset();
    leaderboards.reset();
    engine::Clock::useSystem();
    engine::scriptRandom({});
    config.reset();
    ScreenTest::TearDown();
  }
  static UserManager* user() { return UserManager::getInstance(); }
  static engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }
  template <class T>
  static T* runningAs() {
    return dynamic_cast<T*>(running());
  }
  rapidjson::Document storedUser() const {
    return JsonManager::getInstance()->readJsonFromFile(UserManager::getUserFilePath().c_str());
  }
  std::string text(const char* key) const { return LanguageManager::getInstance()->getStringForKey(key); }

  // The menu, its mode button, a stake, OK; the search finds "Lan" and hands over to the match.
  GameScene* stakeAndSearch(const char* modeButton, int stakeButton, int64_t stake, double searchDraw = 50) {
    MainMenuScene* menu = show<MainMenuScene>();
    EXPECT_NE(menu, nullptr);
    step(0.5);
    EXPECT_TRUE(tap(modeButton));
    step(0.6);  // the popup's entrance
    EXPECT_TRUE(tap(BetMoneyPopup::stakeButtonName(stakeButton)));
    // The search's set-up: the opponent from the names, its money, best score, then the search draw.
    engine::scriptRandom({0.9, 0, 3, 0.5, 3, 420, searchDraw});
    EXPECT_TRUE(tap(BetMoneyPopup::kOkButton));
    step(2 * kFrameSeconds);
    FindingScene* search = runningAs<FindingScene>();
    EXPECT_NE(search, nullptr) << "OK opens the search";
    if (search == nullptr) return nullptr;
    EXPECT_EQ(textOf(FindingScene::kStakeLabel), std::to_string(stake));
    EXPECT_EQ(MatchStake::chosen(), stake);
    EXPECT_EQ(MatchStake::atRisk(), 0) << "nothing is at risk during the search";
    if (searchDraw <= 10) return nullptr;  // the search fails
    EXPECT_TRUE(stepUntil([] { return textOf(FindingScene::kAIPlayerNameLabel) == "Lan"; }, 6.0));
    EXPECT_TRUE(stepUntil([] { return runningAs<GameScene>() != nullptr; }, 2.5));
    return runningAs<GameScene>();
  }
  // The intros, then the countdown; nothing is touched before the start.
  void untilStart(GameScene* scene) {
    ASSERT_NE(find(GameScene::kDisableLayer), nullptr);
    ASSERT_TRUE(stepUntil([&] { return scene->isMatchStarted(); }, GameScene::kIntroSeconds + 4.0));
    EXPECT_EQ(find(GameScene::kDisableLayer), nullptr);
    EXPECT_TRUE(scene->getChildByName(GameScene::kHintButton)->isVisible());
  }
  // The player's hands: the two tiles of the board's hint pair, when it has one.
  bool playHintPair(GameScene* scene) {
    const std::vector<int> pair = scene->getGameBoard(false)->getSuggestZunkel();
    if (pair.size() < 2 || scene->getGameBoard(false)->isBoardBusy()) return false;
    tap("tileButton|" + std::to_string(pair[0]));
    tap("tileButton|" + std::to_string(pair[1]));
    return true;
  }
  // The result's intro, the settlement and the count-up; then the menu button.
  void resultToMenu(const std::string& title, const std::string& finalText) {
    SoloResultScene* result = runningAs<SoloResultScene>();
    ASSERT_NE(result, nullptr);
    step(SoloResultLayer::kSettleSeconds + 2.6);
    EXPECT_EQ(textOf(SoloResultLayer::kTitle), title);
    EXPECT_EQ(textOf(SoloResultLayer::kMoneyLabel), finalText);
    ASSERT_TRUE(tap(SoloResultLayer::kMenuButton));
    step(2 * kFrameSeconds);
    EXPECT_NE(runningAs<MainMenuScene>(), nullptr) << "the menu button leads to the main menu";
  }
  int64_t serverStake() {
    const auto leaves = servertest::leavesUnder({"users", "tracking"});
    const auto it = leaves.find(std::string("users/") + kPlayer + "/startGameFee");
    return it == leaves.end() ? -1 : it->second.int64_value();
  }

  std::optional<ScopedInstance<GameManager>> config;
  std::optional<ScopedInstance<LeaderboardManager>> leaderboards;
  std::optional<ScopedInstance<ChatManager>> chat;
  std::optional<ScopedInstance<AdsManager>> ads;
};

// Score mode: the player plays hint pairs for 180 s against the slowest opponent and wins.
TEST_F(VersusFlowTest, ScoreModeAWinOverASlowOpponent) {
  user()->setMoney(10000, UserManager::SAVE_LOCAL);
  user()->setWinNum(0, UserManager::SAVE_LOCAL);
  user()->setLossNum(5, UserManager::SAVE_LOCAL);  // a losing record and a small stake: the beginner
  const int64_t plays = storedUser()["user"]["totalPlayNum"].GetInt();
  GameScene* scene = stakeAndSearch(MainMenuScene::kSoloScoreButton, 2, 5000);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->getGameMode(), SOLO_SCORE_MODE);
  untilStart(scene);
  EXPECT_EQ(scene->getAIType(), GameBoard::AI_BEGINNER);
  EXPECT_EQ(MatchStake::atRisk(), 5000) << "at risk from the start";
  servertest::flushGameDatabase();
  EXPECT_EQ(serverStake(), 5000);

  bool halfway = false;
  for (double t = 0; t < 200 && runningAs<SoloResultScene>() == nullptr; t += 0.25) {
    playHintPair(scene);
    step(0.25);
    if (!halfway && t > 90 && runningAs<GameScene>() == scene) {
      halfway = true;
      EXPECT_NEAR(scene->getTimeBar(false)->getPercentage(), 100.0f * (180.0f - 91.0f) / 180.0f, 1.5f);
      EXPECT_EQ(textOf(GameScene::kUserScoreLabel), scene->getScore(false) < 10
                                                        ? "0" + std::to_string(scene->getScore(false))
                                                        : std::to_string(scene->getScore(false)));
      EXPECT_GT(scene->getScore(false), scene->getScore(true));
    }
  }
  EXPECT_TRUE(halfway);
  resultToMenu(text("STR_SOLO_WIN"), "+5000");

  const rapidjson::Document stored = storedUser();
  EXPECT_EQ(stored["user"]["money"].GetInt64(), 15000) << "the stake won once";
  EXPECT_EQ(stored["user"]["winNum"].GetInt(), 1);
  EXPECT_EQ(stored["user"]["lossNum"].GetInt(), 5);
  EXPECT_EQ(stored["user"]["totalPlayNum"].GetInt(), plays + 1);
  EXPECT_EQ(stored["user"]["matchStake"].GetInt64(), 0) << "no stake left";
  EXPECT_EQ(MatchStake::settleAbandoned(), 0) << "the next menu charges nothing";
  EXPECT_EQ(user()->getMoney(), 15000);
  servertest::flushGameDatabase();
  EXPECT_EQ(serverStake(), 0);
}

// Time mode: the player stops, their bar runs out, the opponent passes them: a loss.
TEST_F(VersusFlowTest, TimeModeTheOpponentPassesAPlayerWhoStopped) {
  user()->setMoney(10000, UserManager::SAVE_LOCAL);
  user()->setWinNum(10, UserManager::SAVE_LOCAL);  // a winning record: a strong opponent
  user()->setLossNum(0, UserManager::SAVE_LOCAL);
  GameScene* scene = stakeAndSearch(MainMenuScene::kSoloTimeButton, 1, 1000);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->getGameMode(), SOLO_TIME_MODE);
  untilStart(scene);
  engine::RefPtr<GameScene> hold(scene);
  // The player keeps a little ahead on their first board, never clearing it, then stops.
  for (double t = 0.0; t < 80.0 && runningAs<GameScene>() == scene; t += 0.25) {
    if (scene->getGameBoard(false)->getTilesLeft() > 2 && scene->getScore(false) <= scene->getScore(true) + 6)
      playHintPair(scene);
    step(0.25);
  }
  ASSERT_EQ(runningAs<GameScene>(), scene);
  const int stoppedAt = scene->getScore(false);
  ASSERT_TRUE(stepUntil([&] { return scene->isSideFinished(false) || scene->isMatchEnded(); }, 10.0))
      << "the player's 85 s bar runs out";
  ASSERT_FALSE(scene->isMatchEnded()) << "the player still leads when their time is up";
  EXPECT_TRUE(shown(GameScene::kUserGiveUpButton)) << "the waiting overlay covers the player's board";
  EXPECT_EQ(textOf("waittingTextUser"), text("STR_WILL_LOSE"));
  EXPECT_FLOAT_EQ(scene->getTimeBar(false)->getPercentage(), 0.0f);
  EXPECT_GT(scene->getTimeBar(true)->getPercentage(), 0.0f) << "the opponent's bar runs on";
  ASSERT_TRUE(stepUntil([] { return runningAs<SoloResultScene>() != nullptr; }, 90.0))
      << "the opponent passes the player";
  EXPECT_EQ(scene->getScore(false), stoppedAt);
  EXPECT_GT(scene->getScore(true), stoppedAt);
  resultToMenu(text("STR_SOLO_LOSE"), "-1000");

  const rapidjson::Document stored = storedUser();
  EXPECT_EQ(stored["user"]["money"].GetInt64(), 9000) << "the stake lost once";
  EXPECT_EQ(stored["user"]["lossNum"].GetInt(), 1);
  EXPECT_EQ(stored["user"]["winNum"].GetInt(), 10);
  EXPECT_EQ(stored["user"]["matchStake"].GetInt64(), 0);
  EXPECT_EQ(MatchStake::settleAbandoned(), 0);
  servertest::flushGameDatabase();
  EXPECT_EQ(serverStake(), 0);
}

// Time mode: the player's bar runs out and they give up at once.
TEST_F(VersusFlowTest, TimeModeGivingUpIsALoss) {
  user()->setMoney(6000, UserManager::SAVE_LOCAL);
  user()->setWinNum(0, UserManager::SAVE_LOCAL);
  user()->setLossNum(5, UserManager::SAVE_LOCAL);
  GameScene* scene = stakeAndSearch(MainMenuScene::kSoloTimeButton, 2, 5000);
  ASSERT_NE(scene, nullptr);
  untilStart(scene);
  ASSERT_TRUE(stepUntil([&] { return scene->isSideFinished(false); }, 90.0));
  EXPECT_EQ(textOf("waittingTextUser"), text("STR_WILL_LOSE"));
  ASSERT_TRUE(tap(GameScene::kUserGiveUpButton));
  step(2 * kFrameSeconds);
  resultToMenu(text("STR_SOLO_LOSE"), "-5000");
  EXPECT_EQ(storedUser()["user"]["money"].GetInt64(), 1000);
  EXPECT_EQ(storedUser()["user"]["matchStake"].GetInt64(), 0);
  servertest::flushGameDatabase();
  EXPECT_EQ(serverStake(), 0);
}

// Every way out of a match through the real screens, against the next main menu's charge: nothing, or
// the stake once, also when the process ended (the profile read again) and when the database's write of
// 0 was lost (the start-up read brings the stake back).
TEST_F(VersusFlowTest, EveryWayOutCostsNothingOrTheStakeOnce) {
  constexpr int64_t kMoney = 10000;
  constexpr int64_t kStake = 1000;
  auto exitConfirmed = [this](GameScene* scene) {
    scene->onBack(nullptr);
    step(1.0);  // the confirmation's entrance
    ASSERT_TRUE(tap(CommonPopup::kOkButton));
    step(2 * kFrameSeconds);
  };
  struct Case {
    const char* name;
    double searchDraw;
    bool started;
    std::function<void(GameScene*)> wayOut;  // null: the process ends here
    int64_t moneyAfter;
  };
  const Case cases[] = {
      {"search failure", 10, false, nullptr, kMoney},
      {"exit before the start", 50, false, exitConfirmed, kMoney},
      {"process end before the start", 50, false, nullptr, kMoney},
      {"exit after the start", 50, true, exitConfirmed, kMoney - kStake},
      {"network stop after the start", 50, true,
       [this](GameScene* scene) {
         scene->showFailedConnectionPopup();
         engine::Clock::advance(181.0);
         scene->removeFailedConnectionPopup();
         step(1.0);
         ASSERT_TRUE(tap(CommonPopup::kOkButton));
         step(2 * kFrameSeconds);
       },
       kMoney - kStake},
      {"process end after the start", 50, true, nullptr, kMoney - kStake},
      {"result", 50, true,
       [this](GameScene* scene) {
         scene->onGiveUpWaiting(false);
         step(2 * kFrameSeconds);
         step(SoloResultLayer::kSettleSeconds + 2.6);
         ASSERT_TRUE(tap(SoloResultLayer::kMenuButton));
         step(2 * kFrameSeconds);
       },
       kMoney - kStake},
  };
  for (const Case& c : cases) {
    for (const bool staleDatabase : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (staleDatabase ? ", the database's 0 lost" : ""));
      user()->setMoney(kMoney, UserManager::SAVE_LOCAL);
      user()->setWinNum(0, UserManager::SAVE_LOCAL);
      user()->setLossNum(5, UserManager::SAVE_LOCAL);
      GameScene* scene = stakeAndSearch(MainMenuScene::kSoloTimeButton, 1, kStake, c.searchDraw);
      if (c.searchDraw <= 10) {
        EXPECT_TRUE(stepUntil([] { return runningAs<MainMenuScene>() != nullptr; }, 8.5))
            << "the failed search";
      } else {
        ASSERT_NE(scene, nullptr);
        if (c.started) {
          ASSERT_TRUE(stepUntil([&] { return scene->isMatchStarted(); }, 6.0));
        } else {
          EXPECT_FALSE(scene->isMatchStarted());
        }
        if (c.wayOut) {
          c.wayOut(scene);
          EXPECT_NE(runningAs<MainMenuScene>(), nullptr);
        }
      }
      // The next start of the game: the profile read again, the database's stake back, then the menu.
      user()->init();
      if (staleDatabase) user()->setStartGameFee(kStake, UserManager::SAVE_LOCAL);
      show<MainMenuScene>();
      step(0.5);
      EXPECT_EQ(user()->getMoney(), c.moneyAfter);
      EXPECT_EQ(storedUser()["user"]["money"].GetInt64(), c.moneyAfter);
      EXPECT_EQ(MatchStake::atRisk(), 0);
      EXPECT_EQ(MatchStake::settleAbandoned(), 0) << "nothing is charged twice";
    }
  }
}

}  // namespace
