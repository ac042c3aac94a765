// ClassicLosingLayerTest.cpp - the out-of-time screen: its reveal, the two refills and their labels,
// the item count on disk, play, and the shop's refresh.
#include <gtest/gtest.h>

#include "ClassicScreenTest.h"
#include "classic/ClassicGameScene.h"
#include "classic/ClassicLosingLayer.h"
#include "classic/ClassicScreenEffects.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/Button.h"
#include "ui/AdsLayer.h"

using classictest::ClassicScreenTest;

namespace {

// Brings a level scene to its out-of-time screen and reaches the layer's parts by name. Tests call
// showLayer first, which also fills in the scene pointer; the static helpers then work on the
// layer it returns.
class ClassicLosingLayerTest : public ClassicScreenTest {
 protected:
  // The layer on a level scene, revealed and drained.
  ClassicLosingLayer* showLayer() {
    // Marks the light-off tutorial as done before the scene is created, so the level starts
    // without it.
    engine::UserDefault::getInstance()->setBoolForKey(ClassicGameScene::kLightOffTutorialKey, true);
    run(ClassicGameScene::createScene());
    scene = running<ClassicGameScene>();
    step(3.0);  // in play
    // Ends the level directly instead of playing until the time runs out, so the timer must
    // already be stopped when the layer appears.
    scene->endGame(0);
    auto* layer = scene->getChildByName<ClassicLosingLayer>(ClassicGameScene::kLosingLayer);
    // EXPECT and not ASSERT, because a function that returns a value cannot use the fatal form. A
    // missing layer therefore comes back as null to the caller.
    EXPECT_NE(layer, nullptr);
    EXPECT_FALSE(scene->isTimerRunning());
    // Long enough for the drain to finish, so tests start with the bar at 0 and no animation
    // overwrites the percentages they set.
    step(3.0);  // revealed and drained
    return layer;
  }
  // The parts are children of the layer's background, not of the layer itself.
  static engine::Node* part(ClassicLosingLayer* layer, const char* name) {
    return layer->getChildByName(ClassicLosingLayer::kBackground)->getChildByName(name);
  }
  // Taps at the part's place on screen, so the touch takes the normal route and something lying on
  // top can intercept it. Returns whether the tap was taken.
  static bool press(ClassicLosingLayer* layer, const char* name) {
    return tapAt(engine::EventDispatcher::worldCenterOf(part(layer, name)));
  }
  static std::string label(ClassicLosingLayer* layer) {
    return ClassicScreenEffects::nodeText(part(layer, ClassicLosingLayer::kTimeLabel));
  }
  // Tells whether the button is enabled, which is separate from being visible: after the reveal it
  // is shown but still disabled.
  static bool playEnabled(ClassicLosingLayer* layer) {
    return dynamic_cast<engine::ui::Button*>(part(layer, ClassicLosingLayer::kPlayButton))->isEnabled();
  }
  // Null until showLayer has run.
  ClassicGameScene* scene = nullptr;
};

}  // namespace

// The layer is added by hand here, without showLayer, so that the reveal can be watched from its
// first frame.
TEST_F(ClassicLosingLayerTest, TheRevealShowsTheOptionsAndDrainsTheBar) {
  // Fixes the random part of the drain's starting point: 50 + 10 x 0.5 = 55.
  engine::scriptRandom({0.5});
  engine::UserDefault::getInstance()->setBoolForKey(ClassicGameScene::kLightOffTutorialKey, true);
  run(ClassicGameScene::createScene());
  ClassicLosingLayer* layer = ClassicLosingLayer::createLayer();
  running<ClassicGameScene>()->addChild(layer, 1000);
  EXPECT_FALSE(part(layer, ClassicLosingLayer::kAddingTimeButton)->isVisible());
  // The sum of the reveal's stages plus a small margin, 1.45 s in all. The drain has only just
  // begun, so the bar must still be above 40.
  step(0.65 + 0.25 + 0.3 + 0.2 + 0.05);
  EXPECT_TRUE(part(layer, ClassicLosingLayer::kAddingTimeButton)->isVisible());
  EXPECT_TRUE(part(layer, ClassicLosingLayer::kPlayButton)->isVisible());
  EXPECT_FALSE(playEnabled(layer));
  EXPECT_FALSE(part(layer, ClassicLosingLayer::kMenuButton)->isVisible());
  EXPECT_GT(layer->getBarPercent(), 40.0f) << "the drain starts at 50 + 10 x 0.5";
  step(1.0);
  EXPECT_FLOAT_EQ(layer->getBarPercent(), 0.0f);
  // Brings the total to 5.95 s, past the 4 s wait that follows the reveal, so the menu button must
  // have appeared.
  step(3.5);
  EXPECT_TRUE(part(layer, ClassicLosingLayer::kMenuButton)->isVisible()) << "4 s after the reveal";
}

// The cases share one layer and one item count, so their order matters: 8 items fall to 7, 6 and
// 5, and the press at a full bar leaves 5.
TEST_F(ClassicLosingLayerTest, ItemsAddSixteenPointsAndAFullBarSpendsNone) {
  UserManager::getInstance()->setAddingTimeItemNum(8, UserManager::SAVE_LOCAL);
  ClassicLosingLayer* layer = showLayer();
  struct Case {
    float bar;
    float after;
    const char* label;
    int64_t itemsAfter;
  };
  const Case kCases[] = {
      {0.0f, 16.0f, "0:28", 7},
      {43.7f, 59.0f, "1:46", 6},
      {90.0f, 100.0f, "3:0", 5},
      {100.0f, 100.0f, "3:0", 5},  // nothing to add: the item stays
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bar);
    // Sets the starting bar directly; 43.7 + 16 = 59.7 is then cut to 59.
    layer->getTimeBar()->setPercentage(c.bar);
    ASSERT_TRUE(press(layer, ClassicLosingLayer::kAddingTimeButton));
    EXPECT_FLOAT_EQ(layer->getBarPercent(), c.after);
    EXPECT_EQ(label(layer), c.label);
    EXPECT_EQ(stored("addingTimeItemNum"), c.itemsAfter);
    EXPECT_TRUE(playEnabled(layer));
  }
  // The badge follows the stored count and pads it to two digits.
  EXPECT_EQ(ClassicScreenEffects::nodeText(part(layer, ClassicLosingLayer::kAddingTimeButton)
                                               ->getChildByName(ClassicLosingLayer::kRemainingItemNumber)),
            "05");
}

// With no items the press must leave the bar alone and ask about the shop instead; accepting opens
// the shop once and closes the question.
TEST_F(ClassicLosingLayerTest, WithoutItemsTheShopIsOfferedAndItsPurchaseShows) {
  UserManager::getInstance()->setAddingTimeItemNum(0, UserManager::SAVE_LOCAL);
  ClassicLosingLayer* layer = showLayer();
  ASSERT_TRUE(press(layer, ClassicLosingLayer::kAddingTimeButton));
  EXPECT_FLOAT_EQ(layer->getBarPercent(), 0.0f);
  step(0.5);
  ASSERT_TRUE(shown("okButton"));
  ASSERT_TRUE(tap("okButton"));
  EXPECT_EQ(ClassicOutsideCalls::record().shops, 1);
  step(testsupport::kFrameSeconds);
  EXPECT_EQ(find("okButton"), nullptr) << "the question closes once the shop opens";

  // Stands for a purchase: the count is stored first, then the layer is told to refresh, and the
  // badge must show the new number.
  UserManager::getInstance()->setAddingTimeItemNum(5, UserManager::SAVE_LOCAL);
  layer->updateUIWhenSupportItemChanged(true, true, true);
  EXPECT_EQ(ClassicScreenEffects::nodeText(part(layer, ClassicLosingLayer::kAddingTimeButton)
                                               ->getChildByName(ClassicLosingLayer::kRemainingItemNumber)),
            "05");
}

TEST_F(ClassicLosingLayerTest, AnAdAddsFifteenPointsAndPlayResumesTheLevelThere) {
  ClassicLosingLayer* layer = showLayer();
  // The result of the press is not asserted, because the button is disabled at 0 %. Only the layer
  // staying in place matters.
  press(layer, ClassicLosingLayer::kPlayButton);
  EXPECT_NE(layer->getParent(), nullptr) << "play at 0 % does nothing";
  ASSERT_TRUE(press(layer, ClassicLosingLayer::kAdsButton));
  EXPECT_EQ(ClassicOutsideCalls::record().rewardedAds, 1);
  // The real ad layer covers the screen until its outcome; here the reward is given by hand.
  for (engine::Node* child : std::vector<engine::Node*>(layer->getChildren()))
    if (dynamic_cast<AdsLayer*>(child) != nullptr) child->removeFromParent();
  // 90 + 15 would be 105, so the reward is capped at 100; the ad's label counts that as 200 s, or
  // 3:20.
  layer->getTimeBar()->setPercentage(90.0f);
  layer->updateUIWhenAdsShowSuccess();
  EXPECT_FLOAT_EQ(layer->getBarPercent(), 100.0f);
  EXPECT_EQ(label(layer), "3:20");
  // Setting the bar directly does not disable the button that the reward enabled, so this press
  // lands and tests the 1 % minimum itself.
  layer->getTimeBar()->setPercentage(0.9f);
  ASSERT_TRUE(press(layer, ClassicLosingLayer::kPlayButton));
  EXPECT_NE(layer->getParent(), nullptr) << "below 1 % play does nothing";
  layer->getTimeBar()->setPercentage(1.0f);
  // Playing removes the layer from the scene, which could destroy it. This reference keeps it
  // alive so that its parent can still be read afterwards.
  engine::RefPtr<ClassicLosingLayer> hold(layer);
  ASSERT_TRUE(press(layer, ClassicLosingLayer::kPlayButton));
  EXPECT_EQ(layer->getParent(), nullptr);
  EXPECT_TRUE(scene->isTimerRunning());
  // With 1 % of 120 s left, the clock goes on from 118.8 s.
  EXPECT_NEAR(scene->getClock().elapsed, 0.99f * 120.0f, 0.01f);
}
