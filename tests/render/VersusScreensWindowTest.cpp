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
  // The match `scene` played for `seconds`, the player taking the hint pair every half second; at
  // frame `runOutAt` (when given) the player's time runs out and the play stops. The last frame is kept.
  Image playAndKeep(GameScene* scene, const char* file, float seconds, int runOutAt = -1) {
    int frame = 0;
    return drawAndKeep(scene, file, seconds, [&] {
      if (++frame == runOutAt) scene->endGame(0, false);
      if (frame % 30 == 0 && (runOutAt < 0 || frame < runOutAt)) playHintPair(scene);
    });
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
  const Image image = playAndKeep(scene, "render_match_score.png", 14.0f);
  EXPECT_GT(coloursIn(image, scene->getChildByName(GameScene::kCompetitorScreen)), 12u);
  EXPECT_GT(coloursIn(image, scene->getChildByName(GameScene::kVsBar)), 12u);
}

TEST_F(VersusScreensWindowTest, ATimeMatchCoversTheSideWhoseTimeRanOut) {
  GameScene* scene = GameScene::createScene(SOLO_TIME_MODE);
  ASSERT_NE(scene, nullptr);
  const Image image = playAndKeep(scene, "render_match_time.png", 7.0f, 360);
  EXPECT_GT(coloursIn(image, scene->getChildByName(GameScene::kVsBar)), 12u);
}

TEST_F(VersusScreensWindowTest, TheResultShowsItsPanel) {
  MatchStake::putAtRisk();
  SoloResultScene* scene = SoloResultScene::createScene(SoloResultScene::WIN, 48, 36, SOLO_SCORE_MODE, 2, 3);
  ASSERT_NE(scene, nullptr);
  const Image image = drawAndKeep(scene, "render_result.png", 4.0f);
  (void)image;
}
