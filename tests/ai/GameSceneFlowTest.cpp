// GameSceneFlowTest.cpp - the opponent on the real versus scene and the real Director: its board
// plays itself through the scene's clicks to the end of a level and on into the next, its hint
// item shows on its buttons and counter, and a pause that drops the scene's actions leaves no lock.
#include "OpponentTestSupport.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "manager/GameManager.h"
#include "support/ScreenTest.h"
#include "versus/GameScene.h"

using namespace aitest;

namespace {

class GameSceneFlowTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    engine::scriptRandom({});
    engine::seedRandom(21);
  }
  void TearDown() override {
    engine::scriptRandom({});
    ScreenTest::TearDown();
  }
  static engine::Director* director() { return engine::Director::getInstance(); }
  engine::Node* competitor() const { return scene->getChildByName(GameScene::kCompetitorScreen); }
  GameBoard* opponent() const { return scene->getGameBoard(true); }

  // What a player sees of the opponent's board: a button shows exactly where a tile stands.
  std::string shownError() const {
    const GameBoard* board = opponent();
    for (int index = 0; index < board->getWidth() * board->getHeight(); ++index) {
      if (!board->isPlayfield(index)) continue;
      const engine::Node* button =
          competitor()->getChildByName(GameScene::kOpponentTileButtonPrefix + std::to_string(index));
      if (button == nullptr) return "no button for cell " + std::to_string(index);
      if (button->isVisible() != board->getAtPosGameboard(index)->alive)
        return "button " + std::to_string(index) + " out of step";
    }
    return "";
  }
  int shownTiles() const {
    int shown = 0;
    for (const engine::Node* child : competitor()->getChildren()) {
      if (child->getName().rfind(GameScene::kOpponentTileButtonPrefix, 0) == 0) shown += child->isVisible();
    }
    return shown;
  }
  // A new match whose opponent plays at `type`: the profile is set so that the scene chooses it, then
  // the intros and the countdown run until the opponent's tick is on.
  void startMatch(GameBoard::AI_TYPE type) {
    UserManager* user = UserManager::getInstance();
    const bool expert = type == GameBoard::AI_EXPERT;
    user->setWinNum(expert ? 10 : 0, UserManager::SAVE_LOCAL);
    user->setLossNum(0, UserManager::SAVE_LOCAL);
    user->setMoney(12000, UserManager::SAVE_LOCAL);
    user->setStartGameFee(type == GameBoard::AI_HARD ? 20000 : 5000, UserManager::SAVE_LOCAL);
    scene = GameScene::createScene(SOLO_SCORE_MODE);
    director()->replaceScene(scene);
    ASSERT_TRUE(stepUntil([&] { return scene->isScheduled(kTickKey); }, 6.0));
    ASSERT_EQ(scene->getAIType(), type);
  }

  // Frames until `done` holds after one, checking the opponent's board after each; false on timeout.
  bool playUntil(const std::function<bool()>& done, double limit) {
    const bool held = stepUntil(
        [&] {
          if (opponent() != nullptr) {
            EXPECT_EQ(boardtest::groupInvariantError(*opponent()), "");
            EXPECT_EQ(shownError(), "");
            if (::testing::Test::HasFailure()) return true;
          }
          return done();
        },
        limit);
    return held && !::testing::Test::HasFailure();
  }

  boardtest::ScopedReshuffleSeed reshuffleSeed{21};
  QuietLog quiet;
  GameScene* scene = nullptr;
};

}  // namespace

TEST_F(GameSceneFlowTest, TheOpponentPlaysALevelThroughTheSceneAndGoesOnToTheNext) {
  startMatch(GameBoard::AI_EXPERT);
  ASSERT_EQ(currentBoardScene(), static_cast<BoardScene*>(scene)) << "the scene registers itself";
  GameBoard* first = opponent();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(scene->isScheduled(kTickKey));
  EXPECT_EQ(shownTiles(), 60);
  EXPECT_EQ(shownError(), "");
  EXPECT_EQ(first->getSuggestZunkel().size(), 2u);
  EXPECT_EQ(scene->getTileButton(13, false)->getParent(), scene) << "the player's buttons are on the scene";
  EXPECT_EQ(first->getAtPosGameboard(0)->size.width, 66.0f);

  // Half-way through, the buttons show what the board holds.
  ASSERT_TRUE(playUntil([&] { return first->getTilesLeft() <= 30; }, 120.0));
  EXPECT_EQ(shownTiles(), first->getTilesLeft());

  ASSERT_TRUE(playUntil([&] { return opponent() != first; }, 120.0));
  GameBoard* second = opponent();
  EXPECT_EQ(second->getLevel(), 1);
  EXPECT_FALSE(second->isFinished());
  EXPECT_EQ(shownTiles(), 60) << "the next board is laid out on the same buttons";
  EXPECT_FALSE(scene->isScheduled(kTickKey)) << "the next board's intro runs first";
  EXPECT_TRUE(stepUntil([&] { return scene->isScheduled(kTickKey); }, GameScene::kIntroSeconds + 0.1))
      << "the opponent starts again on the next board";
  const GameBoard* player = scene->getGameBoard(false);
  EXPECT_EQ(player->getLevel(), 0);
  EXPECT_EQ(player->getTilesLeft(), 60) << "the player's side is untouched";

  // And it plays on.
  ASSERT_TRUE(playUntil([&] { return opponent()->getTilesLeft() < 60; }, 10.0));
}

TEST_F(GameSceneFlowTest, AHintItemShowsOnTheOpponentsButtonsAndCounter) {
  startMatch(GameBoard::AI_HARD);
  AIPlayer record = UserManager::getInstance()->getAIPlayer();
  record.hintItemNum = 2;
  UserManager::getInstance()->setAIPlayer(record);
  engine::Node* hintButton = competitor()->getChildByName(GameScene::kHintButton);
  ASSERT_NE(hintButton, nullptr);
  auto* badge = hintButton->getChildByName<engine::ui::Button>(GameScene::kRemainingItemNumber);
  ASSERT_NE(badge, nullptr);
  const std::vector<int> pair = opponent()->getSuggestZunkel();
  ASSERT_EQ(pair.size(), 2u);
  aiOpponentState().aiElapsed = 0.0f;
  aiOpponentState().nextAIDelay = 0.0f;
  engine::scriptRandom({1, 5});  // a special move, and it is a hint item
  director()->mainLoop(kFrame);
  ASSERT_EQ(engine::scriptedRandomLeft(), 0u);

  EXPECT_EQ(UserManager::getInstance()->getAIPlayer().hintItemNum, 1);
  EXPECT_EQ(badge->getTitleText(), "01");
  for (int cell : pair) {
    engine::Node* button = scene->getOpponentTileButton(cell);
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->getChildByName(GameScene::kHintEffect), nullptr) << cell;
    EXPECT_NE(button->getActionByTag(24), nullptr) << "the hint pulse";
  }
  step(0.5);
  EXPECT_LE(scene->getOpponentTileButton(pair[0])->getScale(), GameScene::kOpponentScale + 1e-4f);

  // When the pair is played, its marks go with it.
  aiOpponentState().nextAIDelay = 0.0f;
  ASSERT_TRUE(playUntil([&] { return !opponent()->getAtPosGameboard(pair[0])->alive; }, 5.0));
  for (int cell : pair) {
    EXPECT_EQ(scene->getOpponentTileButton(cell)->getChildByName(GameScene::kHintEffect), nullptr);
    EXPECT_EQ(scene->getOpponentTileButton(cell)->getActionByTag(24), nullptr);
  }
}

// A pause by the network stops every action of the scene: the reshuffle's unlock is dropped with
// them. The resume sets the loop up again, which starts the lock over, so it lifts 0.8 s later.
TEST_F(GameSceneFlowTest, APauseThatDropsTheReshuffleUnlockDoesNotLockTheOpponentForever) {
  startMatch(GameBoard::AI_NORMAL);
  GameBoard* board = opponent();
  board->refreshGameboard();
  ASSERT_TRUE(board->isBoardBusy());

  board->endAILoop();
  scene->pause();
  scene->stopAllActions();
  step(3.0);
  scene->resume();
  step(1.0);
  EXPECT_TRUE(board->isBoardBusy()) << "the unlock was dropped; only the resume can lift it";

  board->setUpForAILoop(GameBoard::AI_NORMAL);
  step(GameBoard::kReshuffleLockSeconds - 0.1);
  EXPECT_TRUE(board->isBoardBusy());
  step(0.2);
  EXPECT_FALSE(board->isBoardBusy());
  aiOpponentState().nextAIDelay = 0.0f;
  ASSERT_TRUE(playUntil([&] { return board->getTilesLeft() < 60; }, 5.0)) << "the opponent plays again";
}

// A new match starts the opponent's timing afresh, whatever the last match left.
TEST_F(GameSceneFlowTest, ANewMatchResetsTheOpponentsTiming) {
  aiOpponentState().aiElapsed = 42.0f;
  aiOpponentState().nextAIDelay = 99.0f;
  aiOpponentState().firstDelayDrawn = true;
  startMatch(GameBoard::AI_EXPERT);
  EXPECT_FLOAT_EQ(aiOpponentState().aiElapsed, 0.0f);
  EXPECT_GE(aiOpponentState().nextAIDelay, 1.5f);
  EXPECT_LT(aiOpponentState().nextAIDelay, 3.0f);
}
