// ChoiceLookTest.cpp - the popups where the player picks something, drawn by the window host: the
// chosen stake still shows its amount, and the avatar popup shows every avatar whole on a panel
// that fits its content. The frames are kept as looks/*.png.
#include <cstdio>
#include <string>

#include "LookFixture.h"
#include "engine/ui/ListView.h"
#include "manager/UserManager.h"
#include "menus/AvatarChangePopup.h"
#include "versus/BetMoneyPopup.h"

namespace {

using ChoiceLookTest = WindowLookTest;

TEST_F(ChoiceLookTest, TheChosenStakeShowsItsAmount) {
  UserManager::getInstance()->setMoney(250'000, UserManager::SAVE_LOCAL);
  BetMoneyPopup* popup = overAPlainScene([] { return BetMoneyPopup::createLayer(SOLO_SCORE_MODE); }, 7);
  ASSERT_NE(popup, nullptr);
  step(1.0);
  ASSERT_TRUE(tap(BetMoneyPopup::stakeButtonName(2)));  // 5000
  step(0.2);
  keep("stake_popup_5000_chosen");
  for (int i : {1, 2, 3}) {
    SCOPED_TRACE(i);
    engine::Node* button = find(BetMoneyPopup::stakeButtonName(i));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getChildByName(BetMoneyPopup::kSelectedBorder) != nullptr, i == 2);
    const Ink ink = inkOf(button->getChildByName("stakeText"), worldBox(button));
    EXPECT_GT(ink.pixels, 150) << "the amount shows";
    EXPECT_GE(ink.contrast, 4.5) << "the amount against its button";
  }
}

// An amount with its diamond reads as one: the pair is centred on its button and in the name box,
// whether the amount is short ("1M") or long ("5000").
TEST_F(ChoiceLookTest, EveryStakeAmountWithItsDiamondIsCentredOnItsPlace) {
  UserManager::getInstance()->setMoney(20'000'000, UserManager::SAVE_LOCAL);
  BetMoneyPopup* popup = overAPlainScene([] { return BetMoneyPopup::createLayer(SOLO_TIME_MODE); }, 7);
  ASSERT_NE(popup, nullptr);
  step(1.0);
  keep("stake_popup_amounts");
  auto expectCentred = [this](engine::Node* amount, const engine::Rect& place) {
    ASSERT_NE(amount, nullptr);
    const Ink ink = inkOf(amount, place);
    ASSERT_GT(ink.pixels, 100) << "the amount and its diamond show";
    EXPECT_NEAR(ink.box.getMidX(), place.getMidX(), 2.5f) << boxText(ink.box) << " on " << boxText(place);
    EXPECT_TRUE(contains(place, ink.box)) << boxText(ink.box) << " on " << boxText(place);
  };
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    engine::Node* button = find(BetMoneyPopup::stakeButtonName(i));
    ASSERT_NE(button, nullptr);
    engine::Node* border = button->getChildByName(BetMoneyPopup::kSelectedBorder);
    if (border != nullptr) border->setVisible(false);  // its rim is not the amount's
    expectCentred(button->getChildByName("stakeText"), worldBox(button));
    if (border != nullptr) border->setVisible(true);
  }
  engine::Node* chosen = find(BetMoneyPopup::kStakeLabel);
  ASSERT_NE(chosen, nullptr);
  expectCentred(chosen, worldBox(chosen->getParent()));
  // A slider amount is longer; it is centred as well.
  popup->onStakeSliderChanged(50, false);
  step(0.1);
  expectCentred(chosen, worldBox(chosen->getParent()));
}

TEST_F(ChoiceLookTest, TheAvatarPopupShowsEveryAvatarWholeOnAPanelThatFitsThem) {
  UserManager::getInstance()->setFaceBookID("fb42", UserManager::SAVE_LOCAL);  // the check box shows
  AvatarChangePopup* popup = overAPlainScene([] { return AvatarChangePopup::createLayer(); }, 100);
  ASSERT_NE(popup, nullptr);
  step(1.0);
  keep("avatar_popup");
  engine::Node* panel = popup->getChildByName(AvatarChangePopup::kPanel);
  ASSERT_NE(panel, nullptr);
  const engine::Rect list = worldBox(panel->getChildByName(AvatarChangePopup::kAvatarListView));
  const engine::Rect board = worldBox(panel);
  for (int n = 1; n <= AvatarChangePopup::kAvatarCount; ++n) {
    SCOPED_TRACE(n);
    char name[32];
    std::snprintf(name, sizeof name, AvatarChangePopup::kAvatarButtonFormat, n);
    engine::Node* button = find(name);
    ASSERT_NE(button, nullptr);
    // The widest of the avatar's pictures: its ring, the selection ring, the picture.
    for (engine::Node* part : button->getChildren()) {
      EXPECT_TRUE(contains(list, worldBox(part))) << boxText(worldBox(part)) << " in the list " << boxText(list);
    }
  }
  // The panel holds the list at its top and the check box at its foot, with little to spare.
  const engine::Rect checkBox = worldBox(panel->getChildByName(AvatarChangePopup::kFacebookCheckbox));
  EXPECT_TRUE(contains(board, checkBox)) << boxText(checkBox) << " on " << boxText(board);
  EXPECT_LE(checkBox.getMinY() - board.getMinY(), 24.0f) << "empty panel below the check box";
  EXPECT_LE(board.getMaxY() - list.getMaxY(), 48.0f) << "empty panel above the list";
}

}  // namespace
