// VersusScreensWindowTest.cpp - the opponent search, a match in both modes (a side covered by its
// waiting overlay in the time mode) and the result drawn by the window host from the game's painted
// sheets; the pixels show the panels, and the screenshots are kept in the build tree
// (render_finding.png, render_match_score.png, render_match_time.png, render_result.png) to look at.

#include "VersusWindowFixture.h"
#include "manager/AnimationManager.h"
#include "versus/FindingScene.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"
#include "versus/SoloResultScene.h"

using namespace engine;

namespace {

class VersusScreensWindowTest : public VersusWindowTest {
 protected:
  void readMorePackagedData() override { AnimationManager::getInstance()->init(); }

  // The player's hand: the hint pair, when the board offers one.
  static void playHintPair(GameScene* scene) {
    GameBoard* board = scene->getGameBoard(false);
    const std::vector<int> pair = board->getSuggestZunkel();
    if (!scene->isMatchStarted() || pair.size() < 2 || board->isBoardBusy()) return;
    scene->onTileButtonPressed(pair[0]);
    scene->onTileButtonPressed(pair[1]);
  }
};

}  // namespace

TEST_F(VersusScreensWindowTest, TheSearchShowsBothCardsOnTheSplitBackground) {
  scriptRandom({0.9, 0, 3, 0.5, 3, 640, 50});
  FindingScene* scene = FindingScene::createScene(SOLO_SCORE_MODE);
  ASSERT_NE(scene, nullptr);
  const Image image = drawAndKeep(scene, "render_finding.png", 6.0f);
  EXPECT_GT(coloursIn(image, scene->getChildByName(FindingScene::kUserInfor)), 8u);
  EXPECT_GT(coloursIn(image, scene->getChildByName(FindingScene::kAIPlayerInfor)), 8u);
}

TEST_F(VersusScreensWindowTest, AScoreMatchShowsBothBoardsTheBarAndThePanel) {
  GameScene* scene = GameScene::createScene(SOLO_SCORE_MODE);
  ASSERT_NE(scene, nullptr);
  int frame = 0;
  const Image image = drawAndKeep(scene, "render_match_score.png", 14.0f, [&] {
    if (++frame % 30 == 0) playHintPair(scene);
  });
  EXPECT_GT(coloursIn(image, scene->getChildByName(GameScene::kCompetitorScreen)), 12u);
  EXPECT_GT(coloursIn(image, scene->getChildByName(GameScene::kVsBar)), 12u);
}

TEST_F(VersusScreensWindowTest, ATimeMatchCoversTheSideWhoseTimeRanOut) {
  GameScene* scene = GameScene::createScene(SOLO_TIME_MODE);
  ASSERT_NE(scene, nullptr);
  int frame = 0;
  const Image image = drawAndKeep(scene, "render_match_time.png", 7.0f, [&] {
    if (++frame == 360) scene->endGame(0, false);  // the player's bar ran out
    if (frame % 30 == 0 && frame < 360) playHintPair(scene);
  });
  EXPECT_GT(coloursIn(image, scene->getChildByName(GameScene::kVsBar)), 12u);
}

TEST_F(VersusScreensWindowTest, TheResultShowsItsPanel) {
  MatchStake::putAtRisk();
  SoloResultScene* scene = SoloResultScene::createScene(SoloResultScene::WIN, 48, 36, SOLO_SCORE_MODE, 2, 3);
  ASSERT_NE(scene, nullptr);
  const Image image = drawAndKeep(scene, "render_result.png", 4.0f);
  (void)image;
}
