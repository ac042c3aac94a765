// ContinuingClassicPopupTest.cpp - the classic button of the main menu, and the continue-or-restart
// popup's texts and choices.
#include <gtest/gtest.h>

#include "ClassicScreenTest.h"
#include "classic/ClassicGameScene.h"
#include "classic/ContinuingClassicPopup.h"
#include "menus/MainMenuScene.h"

using classictest::ClassicScreenTest;

namespace {

// Stores a run, opens the main menu, taps the classic button and checks which screen follows.
// openFromMenu() does this for each test: the profile has to be written before the menu is made
// and the button tapped. Afterwards the running scene tells whether the level opened, the popup's
// nodes tell whether it is showing, and the user file tells what the choice stored.
class ContinuingClassicPopupTest : public ClassicScreenTest {
 protected:
  void openFromMenu(int level, int runScore, int64_t best) {
    UserManager* user = UserManager::getInstance();
    user->setCurrentLevel(level);
    user->setCurrentScore(runScore);
    user->setScore(best, UserManager::SAVE_LOCAL);
    // A named player: a first run's renaming popup would cover the menu.
    UserManager::getInstance()->setUserName("Tester", UserManager::SAVE_LOCAL);
    run(MainMenuScene::createScene());
    ASSERT_TRUE(tap(MainMenuScene::kClassicButton));
    step(0.5);  // the panel zooms in
  }
};

}  // namespace

// The level alone decides: a stored run score of 700 does not bring up the popup at level 0.
TEST_F(ContinuingClassicPopupTest, StoredLevelZeroGoesStraightToTheLevel) {
  openFromMenu(0, 700, 900);
  EXPECT_NE(running<ClassicGameScene>(), nullptr);
  EXPECT_EQ(find(ContinuingClassicPopup::kRunBubble), nullptr);
}

TEST_F(ContinuingClassicPopupTest, ARunUnderWayShowsItsLevelScoreAndBest) {
  openFromMenu(5, 1234, 4000);
  ASSERT_NE(running<MainMenuScene>(), nullptr);
  // The bubble counts levels from 1 and pads to two digits, so stored level 5 reads 06. The
  // continue caption below shows the stored number as it is.
  EXPECT_EQ(textOf(ContinuingClassicPopup::kRunBubble), "Level:06   Score: 1234");
  EXPECT_EQ(textOf(ContinuingClassicPopup::kContinueCaption), "Continue (5)");
  EXPECT_EQ(textOf(ContinuingClassicPopup::kRestartCaption), "Restart");
  EXPECT_EQ(textOf(ContinuingClassicPopup::kBestScoreBar), "Best score: 4000");
  engine::Node* popup = find(ContinuingClassicPopup::kBackground)->getParent();
  EXPECT_EQ(popup->getLocalZOrder(), MainMenuScene::kPopupZ);
}

TEST_F(ContinuingClassicPopupTest, TheChoices) {
  struct Case {
    const char* button;
    bool levelScene;
    int level;
    int runScore;
  };
  const Case kCases[] = {
      {ContinuingClassicPopup::kContinueButton, true, 5, 1234},
      {ContinuingClassicPopup::kRestartButton, true, 0, 0},
      {ContinuingClassicPopup::kBackButton, false, 5, 1234},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.button);
    // Stores the run afresh for each row, because the restart row leaves level 0 and score 0
    // behind.
    openFromMenu(5, 1234, 4000);
    ASSERT_TRUE(tap(c.button));
    // One frame for the scene change or the closing to take effect.
    step(testsupport::kFrameSeconds);
    ClassicGameScene* level = running<ClassicGameScene>();
    EXPECT_EQ(level != nullptr, c.levelScene);
    if (level != nullptr) {
      EXPECT_EQ(level->getLevel(), c.level);
    } else {
      EXPECT_EQ(find(ContinuingClassicPopup::kRunBubble), nullptr) << "the popup closed";
    }
    EXPECT_EQ(storedClassic("currentLevel"), c.level);
    EXPECT_EQ(storedClassic("currentScore"), c.runScore);
    // The best score is the same after all three choices, restart included.
    EXPECT_EQ(stored("score"), 4000);
  }
}
