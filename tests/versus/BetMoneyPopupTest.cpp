// BetMoneyPopupTest.cpp - the stake popup on the screen fixture: which stakes can be chosen, the slider's
// clamp, and that only OK or quick find choose a stake, and that choosing one puts nothing at risk; the
// bottom row's three parts keep apart.
#include <gtest/gtest.h>

#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "manager/UserManager.h"
#include "support/ScreenTest.h"
#include "versus/BetMoneyPopup.h"
#include "versus/MatchStake.h"
#include "versus/VersusOutsideCalls.h"

namespace {

// Opens the stake popup over an empty scene with a given amount of money, works its buttons and
// slider, and reads the stake back. The popup's own stake is only a proposal; MatchStake holds the
// one chosen, and the tests watch both. Calls that leave the popup land in a shared record, which
// is reset before each test so that its counts start at zero.
class BetMoneyPopupTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    VersusOutsideCalls::record() = {};
    menu = engine::Scene::create();
    engine::Director::getInstance()->replaceScene(menu);
    // The replacement takes effect on the next frame, and popups are added to this scene
    // afterwards.
    step(testsupport::kFrameSeconds);
  }
  void TearDown() override {
    engine::scriptRandom({});
    ScreenTest::TearDown();
  }
  // The money is set before the popup is made, as it decides which stakes are enabled. The popup
  // belongs to the scene, and half a second passes before a test touches it.
  BetMoneyPopup* open(int64_t money) {
    UserManager::getInstance()->setMoney(money, UserManager::SAVE_LOCAL);
    BetMoneyPopup* popup = BetMoneyPopup::createLayer(SOLO_TIME_MODE);
    menu->addChild(popup, 7);
    step(0.5);
    return popup;
  }
  // Counts from 1, and needs an open popup, since the button found is used unchecked.
  bool enabled(int i) const {
    return find<engine::ui::Button>(BetMoneyPopup::stakeButtonName(i))->isEnabled();
  }
  engine::Scene* menu = nullptr;
};

TEST_F(BetMoneyPopupTest, StakeButtonsFollowTheMoney) {
  struct Case {
    int64_t money;
    int enabledUpTo;
  };
  // A stake equal to the whole purse is allowed: 5000 enables the second button, which stakes
  // 5000, and 4999 does not.
  for (const Case c : {Case{4999, 1}, Case{5000, 2}, Case{100000, 4}, Case{10000000, 8}}) {
    SCOPED_TRACE(c.money);
    BetMoneyPopup* popup = open(c.money);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(enabled(i), i <= c.enabledUpTo) << i;
    // Buttons are looked up by name, so an old popup left open could answer for the next one.
    popup->removeFromParent();
    step(0.1);
  }
}

// Along the bottom of the panel: quick find, the chosen stake's box and OK, each clear of the next.
TEST_F(BetMoneyPopupTest, TheBottomRowStandsSideBySideApart) {
  open(123456);
  engine::Node* quick = find(BetMoneyPopup::kQuickFindButton);
  engine::Node* label = find(BetMoneyPopup::kStakeLabel);
  engine::Node* ok = find(BetMoneyPopup::kOkButton);
  ASSERT_NE(quick, nullptr);
  ASSERT_NE(label, nullptr);
  ASSERT_NE(ok, nullptr);
  engine::Node* box = label->getParent();
  // Bounding boxes are in the parent's coordinates, so their edges can be compared only between
  // children of one parent.
  ASSERT_EQ(box->getParent(), quick->getParent()) << "the three on the panel";
  const engine::Rect left = quick->getBoundingBox(), middle = box->getBoundingBox(),
                     right = ok->getBoundingBox();
  // An overlap would make the gap negative and fail as well.
  EXPECT_GE(middle.getMinX() - left.getMaxX(), 4.0f) << "quick find against the stake's box";
  EXPECT_GE(right.getMinX() - middle.getMaxX(), 4.0f) << "the stake's box against OK";
}

TEST_F(BetMoneyPopupTest, SliderStakesAShareOfTheMoneyWithinItsLimits) {
  BetMoneyPopup* popup = open(123456);
  EXPECT_EQ(textOf(BetMoneyPopup::kStakeLabel), "1000  ");
  // Half of 123456 is exactly 61728.
  popup->onStakeSliderChanged(50, false);
  EXPECT_EQ(popup->getStake(), 61728);
  EXPECT_EQ(textOf(BetMoneyPopup::kStakeLabel), "61728  ") << "digits, never the short form";
  EXPECT_EQ(find(BetMoneyPopup::kSelectedBorder), nullptr) << "the slider unframes every stake button";
  // A share of nothing is raised to the lowest stake, 1000.
  popup->onStakeSliderChanged(0, false);
  EXPECT_EQ(popup->getStake(), 1000);

  // 33554431 has no exact float. The nearest one is 33554432, one more than the player owns, so a
  // full share worked out in float must be held down to the money.
  UserManager::getInstance()->setMoney((int64_t{1} << 25) - 1, UserManager::SAVE_LOCAL);
  popup->onStakeSliderChanged(100, false);
  EXPECT_EQ(popup->getStake(), (int64_t{1} << 25) - 1) << "never above the money";

  tap(BetMoneyPopup::stakeButtonName(2));
  EXPECT_EQ(popup->getStake(), 5000);
  EXPECT_EQ(textOf(BetMoneyPopup::kStakeLabel), "5000  ");
  // A tap on a stake button brings back the frame that the slider took away.
  EXPECT_NE(find(BetMoneyPopup::kSelectedBorder), nullptr);
}

TEST_F(BetMoneyPopupTest, OnlyOkAndQuickFindChooseAndNothingIsAtRisk) {
  open(10000);
  tap(BetMoneyPopup::kCloseButton);
  step(0.1);
  EXPECT_EQ(find(BetMoneyPopup::kPanel), nullptr);
  // Closing leaves no stake chosen, although the popup was showing 1000.
  EXPECT_EQ(MatchStake::chosen(), 0);

  open(10000);
  tap(BetMoneyPopup::kOkButton);
  EXPECT_EQ(MatchStake::chosen(), 1000) << "OK without a choice stakes 1000";
  // The search is only counted here, so the popup can be used again for quick find below.
  EXPECT_EQ(VersusOutsideCalls::record().searches, 1);
  EXPECT_EQ(MatchStake::atRisk(), 0);

  engine::scriptRandom({50, 1});  // the fixed branch, its second stake
  tap(BetMoneyPopup::kQuickFindButton);
  // The second value counts from 0, so 1 picks 5000, which a purse of 10000 can pay.
  EXPECT_EQ(MatchStake::chosen(), 5000);
  EXPECT_EQ(VersusOutsideCalls::record().searches, 2);
  EXPECT_EQ(MatchStake::settleAbandoned(), 0) << "leaving now costs nothing";
}

}  // namespace
