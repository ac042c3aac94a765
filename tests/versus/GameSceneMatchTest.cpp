// GameSceneMatchTest.cpp - the versus match on the real scene and Director, headless: the start behind
// "disableLayer", whole matches in both modes played through touches to their settlement in the user
// file, the end rules handing over exactly once, and pauses with the catch-up on a manual steady clock.
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/Random.h"
#include "engine/platform/Clock.h"
#include "engine/scene/Director.h"
#include "engine/scene/ProgressTimer.h"
#include "manager/JsonManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "support/ScreenTest.h"
#include "ui/CommonPopup.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"
#include "versus/SoloResultLayer.h"
#include "versus/SoloResultScene.h"
#include "versus/VersusOutsideCalls.h"

namespace {

using testsupport::kFrameSeconds;

// The intros end, then 3.5 s of countdown start the match.
constexpr double kUntilStart = GameScene::kIntroSeconds + 3.5 + 2 * kFrameSeconds;

class GameSceneMatchTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    loadGameSheets();
    engine::scriptRandom({});
    engine::seedRandom(5);
    engine::Clock::setManual(1.0e9, 1000.0);
    VersusOutsideCalls::record() = {};
  }
  void TearDown() override {
    engine::Clock::useSystem();
    engine::scriptRandom({});
    ScreenTest::TearDown();
  }
  static UserManager* user() { return UserManager::getInstance(); }
  static engine::Director* director() { return engine::Director::getInstance(); }

  // The profile that makes the scene choose the opponent wanted, with `stake` chosen.
  void setProfile(int64_t money, int64_t stake, int wins, int losses) {
    user()->setMoney(money, UserManager::SAVE_LOCAL);
    user()->setWinNum(wins, UserManager::SAVE_LOCAL);
    user()->setLossNum(losses, UserManager::SAVE_LOCAL);
    MatchStake::choose(stake);
  }
  GameScene* startScene(GAME_MODE mode) {
    GameScene* scene = GameScene::createScene(mode);
    director()->replaceScene(scene);
    step(kFrameSeconds);
    return scene;
  }
  GameScene* running() const { return dynamic_cast<GameScene*>(director()->getRunningScene()); }
  SoloResultScene* result() const { return dynamic_cast<SoloResultScene*>(director()->getRunningScene()); }

  // The player's hands: the two tiles of the board's hint pair, when it has one.
  bool playHintPair(GameScene* scene) {
    const std::vector<int> pair = scene->getGameBoard(false)->getSuggestZunkel();
    if (pair.size() < 2 || scene->getGameBoard(false)->isBoardBusy()) return false;
    tap("tileButton|" + std::to_string(pair[0]));
    tap("tileButton|" + std::to_string(pair[1]));
    return true;
  }
  rapidjson::Document storedUser() const {
    return JsonManager::getInstance()->readJsonFromFile(UserManager::getUserFilePath().c_str());
  }
  // The player keeps a little ahead while their first board lasts, never clearing it, so their first
  // bar is the one that runs out; the opponent clears boards and so has time left then.
  void playFirstBoardAhead(GameScene* scene) {
    for (double t = 0.0; t < 80.0 && result() == nullptr; t += 0.25) {
      const GameBoard* board = scene->getGameBoard(false);
      if (board->getTilesLeft() > 2 && scene->getScore(false) <= scene->getScore(true) + 6)
        playHintPair(scene);
      step(0.25);
    }
  }
  std::string text(const char* key) const { return LanguageManager::getInstance()->getStringForKey(key); }
};

TEST_F(GameSceneMatchTest, NothingIsTouchedAndNothingIsAtRiskBeforeTheStart) {
  setProfile(10000, 3000, 0, 0);
  GameScene* scene = startScene(SOLO_SCORE_MODE);
  // The player's items are the scene's own; the opponent's counters of the same names are in its panel.
  EXPECT_FALSE(scene->getChildByName(GameScene::kHintButton)->isVisible());
  // The player's intro ends with its bottom-right tile; the countdown starts then.
  ASSERT_TRUE(
      stepUntil([&] { return find(GameScene::kCountdownDigit) != nullptr; }, GameScene::kIntroSeconds));
  const int cell = scene->getGameBoard(false)->getSuggestZunkel().empty()
                       ? 13
                       : scene->getGameBoard(false)->getSuggestZunkel()[0];
  tap("tileButton|" + std::to_string(cell));
  EXPECT_FALSE(scene->getGameBoard(false)->getAtPosGameboard(cell)->selected)
      << "disableLayer takes the touch";
  EXPECT_EQ(MatchStake::atRisk(), 0);
  step(3.4);
  EXPECT_FALSE(scene->isMatchStarted()) << "the countdown's 1 comes 3.5 s after the intro";
  step(0.15);
  EXPECT_TRUE(scene->isMatchStarted());
  EXPECT_EQ(find(GameScene::kDisableLayer), nullptr);
  EXPECT_TRUE(scene->getChildByName(GameScene::kHintButton)->isVisible());
  EXPECT_TRUE(scene->getChildByName(GameScene::kShuffleButton)->isVisible());
  EXPECT_EQ(MatchStake::atRisk(), 3000);
  EXPECT_EQ(storedUser()["user"]["matchStake"].GetInt64(), 3000);
  EXPECT_TRUE(scene->isScheduled(GameScene::kOpponentTickKey));
}

// Score mode: the player plays hint pairs for the whole 180 s against the slowest opponent and wins.
TEST_F(GameSceneMatchTest, ScoreModeAWholeMatchToItsSettlement) {
  setProfile(10000, 5000, 0, 5);  // a losing record and a small stake: the beginner
  const int64_t plays = storedUser()["user"]["totalPlayNum"].GetInt();
  GameScene* scene = startScene(SOLO_SCORE_MODE);
  step(kUntilStart);
  ASSERT_TRUE(scene->isMatchStarted());
  EXPECT_EQ(scene->getAIType(), GameBoard::AI_BEGINNER);

  double played = 0.0;
  while (result() == nullptr && played < 200.0) {
    playHintPair(scene);
    step(0.5);
    played += 0.5;
    if (result() == nullptr) {
      EXPECT_EQ(textOf(GameScene::kUserScoreLabel), scene->getScore(false) < 10
                                                        ? "0" + std::to_string(scene->getScore(false))
                                                        : std::to_string(scene->getScore(false)));
    }
  }
  ASSERT_NE(result(), nullptr) << "the 180 s bar ends the match";
  EXPECT_NEAR(played, 180.0, 1.0);
  EXPECT_EQ(textOf(SoloResultLayer::kTitle), text("STR_SOLO_WIN"));
  step(SoloResultLayer::kSettleSeconds + 3.0);
  EXPECT_EQ(textOf(SoloResultLayer::kMoneyLabel), "+5000") << "the count-up ends on the stake";

  const rapidjson::Document stored = storedUser();
  EXPECT_EQ(stored["user"]["money"].GetInt64(), 15000);
  EXPECT_EQ(stored["user"]["winNum"].GetInt64(), 1);
  EXPECT_EQ(stored["user"]["totalPlayNum"].GetInt(), plays + 1);
  EXPECT_EQ(stored["user"]["matchStake"].GetInt64(), 0);
  EXPECT_EQ(MatchStake::settleAbandoned(), 0) << "the next menu charges nothing";

  tap(SoloResultLayer::kMenuButton);
  step(kFrameSeconds * 2);
  EXPECT_EQ(VersusOutsideCalls::record().mainMenus, 1);
  EXPECT_EQ(result(), nullptr);
}

// Time mode: the player keeps ahead, then stops; their bar runs out, the overlay covers their board,
// the opponent plays on and passes them: a loss.
TEST_F(GameSceneMatchTest, TimeModeTheOpponentPassesAFinishedPlayer) {
  setProfile(10000, 4000, 10, 0);  // a winning record: the expert
  GameScene* scene = startScene(SOLO_TIME_MODE);
  step(kUntilStart);
  ASSERT_TRUE(scene->isMatchStarted());
  ASSERT_EQ(scene->getAIType(), GameBoard::AI_EXPERT);
  playFirstBoardAhead(scene);
  ASSERT_EQ(result(), nullptr);
  ASSERT_TRUE(stepUntil([&] { return scene->isSideFinished(false); }, 10.0));
  EXPECT_TRUE(shown(GameScene::kUserGiveUpButton)) << "the player's board is covered";
  ASSERT_FALSE(scene->isSideFinished(true)) << "the opponent is on a later board with time left";
  const int userScore = scene->getScore(false);
  ASSERT_TRUE(stepUntil([&] { return result() != nullptr; }, 60.0));
  EXPECT_EQ(textOf(SoloResultLayer::kTitle), text("STR_SOLO_LOSE"));
  step(SoloResultLayer::kSettleSeconds + 3.0);
  EXPECT_EQ(textOf(SoloResultLayer::kMoneyLabel), "-4000");
  EXPECT_EQ(textOf(SoloResultLayer::kScoreText).substr(0, 2), std::to_string(userScore).substr(0, 2));
  const rapidjson::Document stored = storedUser();
  EXPECT_EQ(stored["user"]["money"].GetInt64(), 6000);
  EXPECT_EQ(stored["user"]["lossNum"].GetInt64(), 1);
  EXPECT_EQ(stored["user"]["matchStake"].GetInt64(), 0);
}

TEST_F(GameSceneMatchTest, TimeModeGivingUpIsALoss) {
  setProfile(10000, 4000, 10, 0);
  GameScene* scene = startScene(SOLO_TIME_MODE);
  step(kUntilStart);
  playFirstBoardAhead(scene);
  ASSERT_TRUE(stepUntil([&] { return scene->isSideFinished(false); }, 10.0));
  ASSERT_EQ(result(), nullptr);
  tap(GameScene::kUserGiveUpButton);
  step(kFrameSeconds * 2);
  ASSERT_NE(result(), nullptr);
  EXPECT_EQ(textOf(SoloResultLayer::kTitle), text("STR_SOLO_LOSE"));
  EXPECT_EQ(storedUser()["user"]["lossNum"].GetInt64(), 1);
  EXPECT_EQ(storedUser()["user"]["money"].GetInt64(), 6000);
}

// However the end is reported, and however often, one result follows and the match counts once.
TEST_F(GameSceneMatchTest, TheMatchEndsOnce) {
  struct Case {
    const char* name;
    GAME_MODE mode;
    std::function<void(GameScene*)> end;
  };
  const Case kCases[] = {
      {"score bar twice", SOLO_SCORE_MODE,
       [](GameScene* s) {
         s->onMatchTimeUp();
         s->onMatchTimeUp();
       }},
      {"both bars, then the catch-up's pair of calls", SOLO_TIME_MODE,
       [](GameScene* s) {
         s->onLevelTimeUp(false);
         s->onLevelTimeUp(true);
         s->endGame(0, true);
         s->endGame(0, false);
       }},
      {"level 16 cleared, then give-up", SOLO_TIME_MODE,
       [](GameScene* s) {
         s->endGame(16, true);
         s->onGiveUpWaiting(false);
       }},
      {"give-up, then a bar and the network stop", SOLO_TIME_MODE,
       [](GameScene* s) {
         s->onLevelTimeUp(false);
         s->onGiveUpWaiting(false);
         s->onLevelTimeUp(true);
         s->stopMatchWithNetworkError();
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    setProfile(10000, 2000, 0, 0);
    const int plays = user()->getTotalPlayNum();
    GameScene* scene = startScene(c.mode);
    step(kUntilStart);
    c.end(scene);
    step(kFrameSeconds * 2);
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(user()->getTotalPlayNum(), plays + 1);
    EXPECT_EQ(find(GameScene::kNetworkErrorPopup), nullptr);
    EXPECT_EQ(user()->getMoney(), 8000);
  }
}

TEST_F(GameSceneMatchTest, OvertakingAFinishedOpponentWithAPairEndsOnce) {
  setProfile(10000, 2000, 0, 0);
  GameScene* scene = startScene(SOLO_TIME_MODE);
  step(kUntilStart);
  scene->onLevelTimeUp(true);
  ASSERT_TRUE(scene->isSideFinished(true));
  ASSERT_EQ(scene->getScore(true), 0);
  ASSERT_TRUE(playHintPair(scene)) << "both tiles of the pair pass the opponent's 0";
  step(kFrameSeconds * 2);
  ASSERT_NE(result(), nullptr);
  EXPECT_EQ(user()->getWinNum(), 1);
  EXPECT_EQ(user()->getTotalPlayNum(), 1);
}

TEST_F(GameSceneMatchTest, PausesCatchUpOnTheSteadyClock) {
  setProfile(10000, 2000, 0, 5);
  GameScene* scene = startScene(SOLO_SCORE_MODE);

  // Time away before the start is not charged, and the countdown that ends meanwhile starts at the resume.
  scene->onPause(true);
  step(kUntilStart);
  EXPECT_FALSE(scene->isMatchStarted());
  engine::Clock::advance(100.0);
  scene->onResume(true);
  EXPECT_TRUE(scene->isMatchStarted());
  EXPECT_FLOAT_EQ(scene->getPausedSeconds(), 0.0f);
  EXPECT_FLOAT_EQ(scene->getTimeBar(false)->getPercentage(), 100.0f);

  // The bar stands still during a pause, and the resume charges the 18 s away to it.
  step(18.0);
  const float before = scene->getTimeBar(false)->getPercentage();
  EXPECT_NEAR(before, 90.0f, 0.1f);
  scene->onPause(false);
  scene->onPause(true);
  step(5.0);
  EXPECT_FLOAT_EQ(scene->getTimeBar(false)->getPercentage(), before);
  engine::Clock::advance(18.0);
  scene->onResume(true);
  EXPECT_TRUE(scene->isPaused()) << "the inner resume charges nothing";
  scene->onResume(false);
  EXPECT_FALSE(scene->isPaused());
  EXPECT_NEAR(scene->getTimeBar(false)->getPercentage(), before - 10.0f, 0.1f);
  EXPECT_LE(scene->getPausedSeconds(), 0.0f) << "the catch-up spends it, the last pair overshooting";
  EXPECT_TRUE(scene->isScheduled(GameScene::kOpponentTickKey));

  // A resume without a pause is ignored; a clock change cannot touch the match.
  scene->onResume(true);
  engine::Clock::setWallTime(0.0);
  EXPECT_FALSE(scene->isMatchEnded());
  EXPECT_TRUE(shown(GameScene::kWaitingLayer));
  step(3.1);
  EXPECT_EQ(find(GameScene::kWaitingLayer), nullptr) << "the overlay leaves 3 s after the resume";
}

TEST_F(GameSceneMatchTest, APauseOf180SecondsStopsTheMatch179DoesNot) {
  for (double away : {179.0, 180.0}) {
    SCOPED_TRACE(away);
    setProfile(10000, 2000, 0, 5);
    GameScene* scene = startScene(SOLO_SCORE_MODE);  // the 180 s bar outlasts the pause
    step(kUntilStart);
    scene->onPause(false);
    engine::Clock::advance(away);
    scene->onResume(false);
    const bool stopped = away >= 180.0;
    EXPECT_EQ(find(GameScene::kNetworkErrorPopup) != nullptr, stopped);
    EXPECT_EQ(scene->isMatchEnded(), stopped);
    if (stopped) {
      step(1.0);  // the popup's entrance
      tap(CommonPopup::kOkButton);
      step(kFrameSeconds * 2);
      EXPECT_EQ(running(), nullptr) << "the main menu";
      EXPECT_EQ(user()->getMoney(), 8000) << "the new menu charged the stake left at risk";
      EXPECT_EQ(MatchStake::settleAbandoned(), 0) << "and only once";
      EXPECT_EQ(user()->getMoney(), 8000);
    }
  }
}

}  // namespace
