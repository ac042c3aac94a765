// ClassicEndScreenLayerTest.cpp - the level-cleared screen: saved before anything shows, the stars
// earned, the count-up to the saved run score, the interstitial rules of its buttons, and the ad's
// reward.
#include <gtest/gtest.h>

#include "ClassicScreenTest.h"
#include "classic/ClassicEndScreenLayer.h"
#include "classic/ClassicGameScene.h"
#include "classic/ClassicWinScene.h"
#include "menus/MainMenuScene.h"

using classictest::ClassicScreenTest;

namespace {

class ClassicEndScreenLayerTest : public ClassicScreenTest {
 protected:
  ClassicEndScreenLayer* showScreen(int level, int stars, long score, long bonus) {
    // Set before the scene is made, because making it already saves the progress.
    UserManager::getInstance()->setCurrentLevel(level);
    run(ClassicWinScene::createScene(level, stars, score, bonus));
    auto* scene = running<ClassicWinScene>();
    for (engine::Node* child : scene->getChildren()) {
      if (auto* layer = dynamic_cast<ClassicEndScreenLayer*>(child)) return layer;
    }
    ADD_FAILURE() << "no level-cleared screen";
    return nullptr;
  }
  static engine::Node* part(ClassicEndScreenLayer* layer, const std::string& name) {
    return layer->getChildByName(ClassicEndScreenLayer::kBackground)->getChildByName(name);
  }
};

}  // namespace

TEST_F(ClassicEndScreenLayerTest, SavesFirstThenCountsUpToTheSavedRun) {
  UserManager::getInstance()->setCurrentScore(500);
  ClassicEndScreenLayer* layer = showScreen(3, 2, 60, 144);
  ASSERT_NE(layer, nullptr);
  // Saved the moment it was made.
  EXPECT_EQ(storedClassic("currentLevel"), 4);
  // The 500 of the run so far plus 60 for the level and its bonus of 144.
  EXPECT_EQ(storedClassic("currentScore"), 704);
  EXPECT_EQ(stored("score"), 704);
  EXPECT_NE(layer->getChildByName("toastLayer"), nullptr) << "a new best is told";
  EXPECT_EQ(textOf(ClassicEndScreenLayer::kLevelLabel), "Level 4/85");
  EXPECT_FALSE(shown(ClassicEndScreenLayer::kNextButton));

  ASSERT_TRUE(stepUntil([] { return shown(ClassicEndScreenLayer::kNextButton); }, 30.0));
  // Counts this level's gain alone, 60 + 144 = 204, while the label below shows the whole run.
  EXPECT_EQ(layer->getShownScore(), 204);
  EXPECT_EQ(textOf(ClassicEndScreenLayer::kScoreLabel), "Score: 704");
  step(2.0);
  EXPECT_EQ(textOf(ClassicEndScreenLayer::kMoneyLabel), "+100");
  // By now the bonus has been counted into the score, so its label ends at 0.
  EXPECT_EQ(textOf(ClassicEndScreenLayer::kBonusLabel), "Bonus: 0");
  // Two stars earned: the third stays away from its border.
  EXPECT_GT(part(layer, "star02")->getOpacity(), 0);
  EXPECT_EQ(part(layer, "star03")->getOpacity(), 0);
}

TEST_F(ClassicEndScreenLayerTest, ExitInterstitialsFollowTheStoredLevel) {
  struct Case {
    int level;
    int counterBefore;
    int interstitials;
    int counterAfter;
  };
  // The stored level is the cleared one + 1 by the time the player leaves.
  for (const Case& c : {Case{29, 0, 1, 0}, Case{28, 0, 0, 1}, Case{28, 1, 1, 2}}) {
    SCOPED_TRACE(c.level);
    // Both the record and the counter outlive a pass, so each case sets its own start.
    ClassicOutsideCalls::record() = {};
    ClassicOutsideCalls::setExitInterstitialAdsCount(c.counterBefore);
    ClassicEndScreenLayer* layer = showScreen(c.level, 3, 10, 10);
    layer->onExitButtonPressed(nullptr);
    // Lets the confirmation popup finish zooming in before its button is tapped.
    step(0.5);
    ASSERT_TRUE(tap("okButton"));
    step(testsupport::kFrameSeconds);
    EXPECT_NE(running<MainMenuScene>(), nullptr);
    EXPECT_EQ(ClassicOutsideCalls::record().interstitials, c.interstitials);
    EXPECT_EQ(ClassicOutsideCalls::getExitInterstitialAdsCount(), c.counterAfter);
  }
}

TEST_F(ClassicEndScreenLayerTest, AWatchedAdGrantsItsItem) {
  struct Case {
    int item;
    const char* key;
  };
  for (const Case& c : {Case{0, "hintItemNum"}, Case{1, "shuffleItemNum"}, Case{2, "addingTimeItemNum"}}) {
    SCOPED_TRACE(c.item);
    ClassicEndScreenLayer* layer = showScreen(0, 1, 10, 10);
    // Read before the click, so the final + 1 also proves that asking for the ad grants nothing by
    // itself.
    const int64_t before = stored(c.key);
    layer->onItemClicked(c.item);
    EXPECT_EQ(ClassicOutsideCalls::record().lastAdKind, std::to_string(c.item));
    // Plays the part of the ad's success callback.
    layer->updateUIWhenAdsShowSuccess(c.item);
    EXPECT_EQ(stored(c.key), before + 1);
    // This toast hangs on the scene, whereas the one for a new best is a child of the layer.
    EXPECT_NE(layer->getParent()->getChildByName("toastLayer"), nullptr);
  }
}

// The panel arrives in 1.3 s; star i then flies for 0.5 s from 0.6 s x i on; after the last one
// lands and the panel squashes (0.2 s) the contents show.
TEST_F(ClassicEndScreenLayerTest, StarsFlyInOneAfterAnotherAndTheLastOneRevealsTheContents) {
  for (int stars = 1; stars <= 3; ++stars) {
    SCOPED_TRACE(stars);
    ClassicEndScreenLayer* layer = showScreen(0, stars, 10, 10);
    ASSERT_NE(layer, nullptr);
    // -1 means not seen yet; the checks for < 0 keep the first frame at which each thing happened.
    double started[3] = {-1, -1, -1}, landed[3] = {-1, -1, -1}, revealed = -1;
    double now = testsupport::kFrameSeconds;  // showScreen ran the first frame
    // Three stars reveal the contents at about 3.2 s, so 4 s covers the longest case.
    while (now < 4.0) {
      for (int i = 0; i < 3; ++i) {
        engine::Node* star = part(layer, "star0" + std::to_string(i + 1));
        if (started[i] < 0 && star->getOpacity() > 0) started[i] = now;
        // Opacity doubles as the flight's marker: above 0 the star has set off, at 255 it has
        // landed.
        if (landed[i] < 0 && star->getOpacity() == 255) landed[i] = now;
      }
      if (revealed < 0 && part(layer, ClassicEndScreenLayer::kBackButton)->isVisible()) revealed = now;
      step(testsupport::kFrameSeconds);
      now += testsupport::kFrameSeconds;
    }
    // Times are sampled once a frame, so they may be off by a frame or so.
    const double frames = 2.5 * testsupport::kFrameSeconds;
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(i);
      if (i >= stars) {
        EXPECT_LT(started[i], 0) << "a star not earned stays away";
        continue;
      }
      // The third star, i = 2, sets off at 1.3 + 1.2 = 2.5 s and lands at 3.0 s.
      EXPECT_NEAR(started[i], 1.3 + 0.6 * i, frames);
      EXPECT_NEAR(landed[i], 1.8 + 0.6 * i, frames);
      engine::Node* star = part(layer, "star0" + std::to_string(i + 1));
      engine::Node* border = part(layer, "starBorder0" + std::to_string(i + 1));
      // A landed star must cover its border in place and tilt.
      EXPECT_NEAR(star->getPositionX(), border->getPositionX(), 0.01f);
      EXPECT_NEAR(star->getPositionY(), border->getPositionY(), 0.01f);
      EXPECT_NEAR(star->getRotation(), border->getRotation(), 0.01f);
    }
    // The last landing plus the 0.2 s squash: 1.8 + 0.2 = 2.0 s for one star, 3.2 s for three.
    EXPECT_NEAR(revealed, 2.0 + 0.6 * (stars - 1), frames);
  }
}
