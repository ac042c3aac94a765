// ClassicFlowTest.cpp - classic levels played on the real Director from the main menu: a level
// cleared by the board's own hint pairs into the next, a run out of time and continued, a return
// to the menu, and the last level of the run; every save read back from the user file on disk.
#include <gtest/gtest.h>

#include "ClassicScreenTest.h"
#include "classic/ClassicEndScreenLayer.h"
#include "classic/ClassicGameScene.h"
#include "classic/ClassicLevelRules.h"
#include "classic/ClassicLosingLayer.h"
#include "classic/ClassicWinScene.h"
#include "engine/base/Ref.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Sprite.h"
#include "menus/MainMenuScene.h"

using classictest::ClassicScreenTest;

namespace {

class ClassicFlowTest : public ClassicScreenTest {
 protected:
  // The level scene, started from the main menu's classic button.
  ClassicGameScene* startFromMenu() {
    // A named player: a first run's renaming popup would cover the menu.
    UserManager::getInstance()->setUserName("Tester", UserManager::SAVE_LOCAL);
    run(MainMenuScene::createScene());
    EXPECT_TRUE(tap(MainMenuScene::kClassicButton));
    step(testsupport::kFrameSeconds);
    ClassicGameScene* scene = running<ClassicGameScene>();
    EXPECT_NE(scene, nullptr) << "the classic button opens the level at once";
    return scene;
  }
  static bool tapTile(ClassicGameScene* scene, int cell) {
    engine::Node* button = scene->getTileButton(cell);
    if (button == nullptr) return false;
    return tapAt(engine::EventDispatcher::worldCenterOf(button));
  }
  static void dismissTutorial() { ASSERT_TRUE(tap(ClassicGameScene::kLightOffButton)); }
  static void waitForPlay() {
    ASSERT_TRUE(stepUntil([] { return shown(ClassicGameScene::kHintButton); }, 10.0))
        << "the items show 1 s after the intro";
  }

  // What the player sees of the board: every button shown exactly where a tile stands, with the
  // picture of its cell.
  static std::string shownError(ClassicGameScene* scene) {
    GameBoard* board = scene->getGameBoard();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (int index = 0; index < board->getWidth() * board->getHeight(); ++index) {
      if (!board->isPlayfield(index)) continue;
      const ZunkelObject* cell = board->getAtPosGameboard(index);
      engine::Node* button = scene->getTileButton(index);
      if (button == nullptr) return "no button for cell " + std::to_string(index);
      if (button->isVisible() != cell->alive) return "button " + std::to_string(index) + " out of step";
      if (!cell->alive) continue;
      auto* icon = button->getChildByName<engine::Sprite>(ClassicGameScene::kAnimal);
      const std::string& picture = scene->getTileImages()[cell->type - 1];
      if (icon == nullptr || !icon->isFrameDisplayed(frames->getSpriteFrameByName(picture)))
        return "button " + std::to_string(index) + " shows another picture than " + picture;
    }
    return "";
  }

  // Plays every hint pair by touch until the board is cleared; false on a stuck board.
  static bool playToTheEnd(ClassicGameScene* scene) {
    GameBoard* board = scene->getGameBoard();
    for (int pairs = 0; pairs < 200 && !board->isFinished(); ++pairs) {
      const std::vector<int> pair = board->getSuggestZunkel();
      if (pair.size() != 2) return false;
      EXPECT_TRUE(tapTile(scene, pair[0]));
      EXPECT_TRUE(tapTile(scene, pair[1]));
      EXPECT_EQ(shownError(scene), "");
      if (::testing::Test::HasFailure()) return false;
      step(testsupport::kFrameSeconds);
    }
    return board->isFinished();
  }
};

}  // namespace

TEST_F(ClassicFlowTest, ALevelIsClearedByTouchAndTheNextOneStarts) {
  const int64_t money = stored("money");
  const int64_t plays = stored("totalPlayNum");
  ClassicGameScene* scene = startFromMenu();
  ASSERT_NE(scene, nullptr);
  engine::RefPtr<ClassicGameScene> hold(scene);
  EXPECT_EQ(scene->getLevel(), 0);
  EXPECT_EQ(scene->getColumns(), 12);
  waitForPlay();

  // The tutorial's veil takes every touch that is not on the light-off button.
  GameBoard* board = scene->getGameBoard();
  const int first = board->getSuggestZunkel().at(0);
  tapTile(scene, first);
  EXPECT_FALSE(board->getAtPosGameboard(first)->selected) << "the veil swallowed the tile touch";
  dismissTutorial();
  EXPECT_TRUE(engine::UserDefault::getInstance()->getBoolForKey(ClassicGameScene::kLightOffTutorialKey));
  EXPECT_EQ(find(ClassicGameScene::kHandButton), nullptr);

  ASSERT_TRUE(playToTheEnd(scene));
  const int removed = scene->getLevelScore();
  EXPECT_EQ(removed, 72) << "every tile of a 6 x 12 level";
  const int stars = ClassicLevelRules::starsForBarPercent(
      scene->getChildByName(ClassicGameScene::kTimeBarBackground)
          ->getChildByName<engine::ProgressTimer>(ClassicGameScene::kTimeBar)
          ->getPercentage());
  EXPECT_FALSE(scene->isTimerRunning()) << "a cleared level stops its timer";

  ASSERT_TRUE(stepUntil([] { return running<ClassicWinScene>() != nullptr; }, 2.0));
  const int64_t bonus = ClassicLevelRules::bonusFor(stars, 6, 12);
  EXPECT_EQ(storedClassic("currentLevel"), 1);
  EXPECT_EQ(storedClassic("currentScore"), removed + bonus);
  EXPECT_EQ(stored("totalPlayNum"), plays + 1);
  EXPECT_EQ(stored("money"), money + 100);
  EXPECT_EQ(stored("score"), removed + bonus) << "the first run's score is the best";

  ASSERT_TRUE(stepUntil([] { return shown(ClassicEndScreenLayer::kNextButton); }, 30.0));
  EXPECT_EQ(ClassicScreenTest::textOf(ClassicEndScreenLayer::kScoreLabel),
            "Score: " + std::to_string(removed + bonus));
  ASSERT_TRUE(tap(ClassicEndScreenLayer::kNextButton));
  step(testsupport::kFrameSeconds);
  ClassicGameScene* next = running<ClassicGameScene>();
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, scene);
  EXPECT_EQ(next->getLevel(), 1);
  EXPECT_EQ(ClassicOutsideCalls::record().interstitials, 1) << "next shows an interstitial every time";
}

TEST_F(ClassicFlowTest, OutOfTimeContinuesWithAnItemThenLeavesToTheMenu) {
  ClassicGameScene* scene = startFromMenu();
  ASSERT_NE(scene, nullptr);
  dismissTutorial();
  waitForPlay();
  // One pair, so the run has a score to settle.
  GameBoard* board = scene->getGameBoard();
  const std::vector<int> pair = board->getSuggestZunkel();
  tapTile(scene, pair[0]);
  tapTile(scene, pair[1]);
  EXPECT_EQ(scene->getLevelScore(), 2);

  ASSERT_TRUE(
      stepUntil([scene] { return scene->getChildByName(ClassicGameScene::kLosingLayer) != nullptr; }, 125));
  auto* losing = scene->getChildByName<ClassicLosingLayer>(ClassicGameScene::kLosingLayer);
  step(3.0);  // arrival, reveal and the bar's drain
  EXPECT_FLOAT_EQ(losing->getBarPercent(), 0.0f);

  const int64_t items = stored("addingTimeItemNum");
  engine::Node* panel = losing->getChildByName(ClassicLosingLayer::kBackground);
  ASSERT_TRUE(tapAt(
      engine::EventDispatcher::worldCenterOf(panel->getChildByName(ClassicLosingLayer::kAddingTimeButton))));
  EXPECT_EQ(stored("addingTimeItemNum"), items - 1);
  EXPECT_FLOAT_EQ(losing->getBarPercent(), 16.0f);
  EXPECT_EQ(textOf(ClassicLosingLayer::kTimeLabel), "0:28");
  ASSERT_TRUE(
      tapAt(engine::EventDispatcher::worldCenterOf(panel->getChildByName(ClassicLosingLayer::kPlayButton))));
  step(testsupport::kFrameSeconds);
  EXPECT_EQ(scene->getChildByName(ClassicGameScene::kLosingLayer), nullptr);
  EXPECT_TRUE(scene->isTimerRunning());
  EXPECT_NEAR(scene->getClock().elapsed, 120.0f * 0.84f, 0.1f);

  ASSERT_TRUE(
      stepUntil([scene] { return scene->getChildByName(ClassicGameScene::kLosingLayer) != nullptr; }, 25));
  step(6.0);  // the menu button shows 4 s after the reveal
  ASSERT_TRUE(shown(ClassicLosingLayer::kMenuButton));
  ASSERT_TRUE(tap(ClassicLosingLayer::kMenuButton));
  step(0.5);  // the popup zooms in
  ASSERT_TRUE(tap("okButton"));
  step(testsupport::kFrameSeconds);
  EXPECT_NE(running<MainMenuScene>(), nullptr);
  EXPECT_EQ(storedClassic("currentLevel"), 0) << "the run goes on at the same level";
  EXPECT_EQ(stored("score"), 2) << "the run's score became the best";
  EXPECT_EQ(find("toastLayer") != nullptr, true) << "the new best is told on the new menu";
}

TEST_F(ClassicFlowTest, TheLastLevelEndsTheRunAndKeepsItsTotalAsTheBest) {
  UserManager* user = UserManager::getInstance();
  user->setCurrentLevel(84);
  user->setCurrentScore(9000);
  user->setScore(9100, UserManager::SAVE_LOCAL);
  engine::UserDefault::getInstance()->setBoolForKey(ClassicGameScene::kLightOffTutorialKey, true);
  run(ClassicGameScene::createScene());
  ClassicGameScene* scene = running<ClassicGameScene>();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->getColumns(), 20);
  // One pair on the last level's board: its removal ends the run through endGame(84).
  std::vector<int> types(22 * 8, 0);
  types[1 + 1 * 22] = 5;
  types[2 + 1 * 22] = 5;
  scene->useBoard(GameBoard::createFromTypes(41, 22, 8, 84, false, types));
  waitForPlay();
  ASSERT_TRUE(playToTheEnd(scene));
  ASSERT_TRUE(stepUntil([] { return running<ClassicWinScene>() != nullptr; }, 2.0));
  EXPECT_EQ(storedClassic("currentLevel"), 0);
  EXPECT_EQ(storedClassic("currentScore"), 0);
  EXPECT_EQ(stored("score"), 9000 + 2 + 3 * 6 * 20) << "the finished run's total, a full bar's three stars";
}
