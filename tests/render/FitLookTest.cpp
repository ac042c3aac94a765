// FitLookTest.cpp - texts that outgrow their place drawn by the window host: four-digit item counts
// on their badges, a 20-letter name on the profile and on the result's plate, the two level labels
// of a match, and the profile's copy button with its icon. The frames are kept as looks/*.png.
#include <string>

#include "LookFixture.h"
#include "app/JavaBridge.h"
#include "engine/platform/JniHelper.h"
#include "engine/scene/Label.h"
#include "manager/GUIManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "engine/ui/ListView.h"
#include "manager/AchievementManager.h"
#include "menus/AchievementLayer.h"
#include "menus/MainMenuScene.h"
#include "menus/UserProfileLayer.h"
#include "versus/GameScene.h"
#include "versus/MatchStake.h"
#include "versus/SoloResultLayer.h"
#include "versus/SoloResultScene.h"

namespace {

// The 20 include the spaces. The accented letters take several bytes each in UTF-8, so the string
// is longer in bytes than in letters, and their marks reach above and below the line.
const char* const kLongName = "Nguyễn Thị Minh Khai";  // 20 letters

// Starts each test with a player whose name, money and item counts are long, so the screens are
// drawn with texts that strain their places.
class FitLookTest : public WindowLookTest {
 protected:
  // The base goes first, because it decides whether the test can run at all.
  void SetUp() override {
    WindowLookTest::SetUp();
    // A skip or fatal failure in the base returns only from the base's own SetUp. Without this
    // check the lines below would run regardless.
    if (IsSkipped() || HasFatalFailure()) return;
    UserManager* user = UserManager::getInstance();
    user->setUserName(kLongName, UserManager::SAVE_LOCAL);
    // Long enough to test the money bar, and more than the 5000 stake chosen in later tests.
    user->setMoney(2'500'000, UserManager::SAVE_LOCAL);
    // Three different four-digit counts, so each label has digits of its own.
    user->setHintItemNum(5000, UserManager::SAVE_LOCAL);
    user->setShuffleItemNum(1234, UserManager::SAVE_LOCAL);
    user->setAddingTimeItemNum(9999, UserManager::SAVE_LOCAL);
  }

  // The ink of a text node: the pixels it changes, anywhere on the screen.
  Ink inkOn(engine::Node* text) { return inkOf(text, engine::Rect(0, 0, kWidth, kHeight)); }
};

// Checks the counts in two places: on the menu's strip by the label's box, and on an item button
// by the pixels really drawn.
TEST_F(FitLookTest, FourDigitCountsStayOnTheirBadges) {
  run(MainMenuScene::createScene());
  step(1.0);
  keep("menu_four_digit_counts");
  engine::Node* panel = find(MainMenuScene::kUserInfo);
  ASSERT_NE(panel, nullptr);
  for (const char* name : {MainMenuScene::kHintLabel, MainMenuScene::kShuffleLabel, MainMenuScene::kAddingTimeLabel}) {
    SCOPED_TRACE(name);
    // The cast gives null for a missing child as well as for one of another type, so the assert
    // below covers both.
    auto* label = dynamic_cast<engine::Label*>(panel->getChildByName(name));
    ASSERT_NE(label, nullptr);
    // All four digits must be there; a count shortened to fit would pass the width check alone.
    EXPECT_EQ(label->getString().size(), 4u);
    EXPECT_LE(worldBox(label).size.width, 30.0f) << "one count's place on the strip";
  }

  // The item buttons' badges, as every game screen builds them.
  engine::Node* holder = engine::Node::create();
  // A bare node over the running menu is enough to hold the button, so no match has to be started.
  running()->addChild(holder, 100);
  VOQButton* item = GUIManager::addSupportItem(holder, 0, "hintButton", "gs/hint_button.png",
                                               "gs/hint_button.png", engine::Vec2(600, 450), {}, 5000);
  ASSERT_NE(item, nullptr);
  auto* badge = dynamic_cast<engine::ui::Button*>(item->getChildByName(GUIManager::kRemainingItemNumber));
  ASSERT_NE(badge, nullptr);
  keep("item_badge_four_digits");
  const Ink ink = inkOn(badge->getTitleRenderer());
  EXPECT_GT(ink.pixels, 30);
  // The drawn digits must lie wholly inside the badge, not merely be centred on it.
  EXPECT_TRUE(contains(worldBox(badge), ink.box)) << boxText(ink.box) << " on the badge " << boxText(worldBox(badge));
}

TEST_F(FitLookTest, ThePlayersMoneyAndBestScoreReadOnTheirBars) {
  run(MainMenuScene::createScene());
  step(1.0);
  keep("menu_user_panel");
  engine::Node* panel = find(MainMenuScene::kUserInfo);
  ASSERT_NE(panel, nullptr);
  // Both labels are judged by their own pixels: enough of them to be seen, and enough contrast to
  // be read.
  for (const char* name : {MainMenuScene::kMoneyLabel, MainMenuScene::kScoreLabel}) {
    SCOPED_TRACE(name);
    engine::Node* label = panel->getChildByName(name);
    ASSERT_NE(label, nullptr);
    const Ink ink = inkOn(label);
    EXPECT_GT(ink.pixels, 20);
    EXPECT_GE(ink.contrast, 3.0) << "white letters on their bar";
  }
}

// Takes the same long name through two screens, the profile and then the result of a won match.
TEST_F(FitLookTest, ALongNameStaysClearOfTheProfilesButtonAndOnTheResultsPlate) {
  UserProfileLayer* profile =
      overAPlainScene([] { return UserProfileLayer::createLayer(); }, UserProfileLayer::kMenuZOrder);
  ASSERT_NE(profile, nullptr);
  step(2.0);
  keep("profile_long_name");
  engine::Node* name = find(UserProfileLayer::kLabelName);
  engine::Node* change = find(UserProfileLayer::kRenameButton);
  ASSERT_NE(name, nullptr);
  ASSERT_NE(change, nullptr);
  const Ink ink = inkOn(name);
  EXPECT_GT(ink.pixels, 100);
  // Compares the last drawn pixel of the name with the button's left edge, so empty space in the
  // label's box does not count.
  EXPECT_LT(ink.box.getMaxX(), worldBox(change).getMinX()) << "the name ends before the Change button";
  // The copy button shows a light icon on its colour.
  engine::Node* copy = find(UserProfileLayer::kCopyButton);
  ASSERT_NE(copy, nullptr);
  // One frame is taken and all the pixels are read from it, so the count belongs to a single
  // picture.
  const engine::Image shot = frame();
  const engine::Rect box = worldBox(copy);
  int light = 0;
  // The scan stays 8 pixels inside the button on every side, which keeps a light rim from being
  // counted as the icon.
  for (int y = static_cast<int>(box.getMinY()) + 8; y < static_cast<int>(box.getMaxY()) - 8; ++y)
    for (int x = static_cast<int>(box.getMinX()) + 8; x < static_cast<int>(box.getMaxX()) - 8; ++x)
      if (luminance(pixelAt(shot, x, y)) > 0.8) ++light;
  EXPECT_GT(light, 40) << "the copy icon";

  // The stake is chosen and then put at risk before the result scene is created.
  MatchStake::choose(5000);
  MatchStake::putAtRisk();
  SoloResultScene* result = SoloResultScene::createScene(SoloResultScene::WIN, 48, 36, SOLO_SCORE_MODE, 2, 3);
  ASSERT_NE(result, nullptr);
  run(result);
  step(4.0);
  keep("result_long_name");
  auto* plateName = find<engine::Label>(SoloResultLayer::kNameLabel);
  ASSERT_NE(plateName, nullptr);
  // The text must still be the whole name, so it cannot fit the plate by being cut short.
  EXPECT_EQ(plateName->getString(), kLongName);
  const Ink plateInk = inkOn(plateName);
  EXPECT_GT(plateInk.pixels, 100);
  EXPECT_TRUE(contains(worldBox(plateName->getParent()), plateInk.box))
      << boxText(plateInk.box) << " on the plate " << boxText(worldBox(plateName->getParent()));
}

// Draws the match in both languages, since the words and so the widths of the labels differ.
TEST_F(FitLookTest, TheMatchsTwoLevelLabelsStandApart) {
  // Answers the network question with true on the desktop. It is registered before any game scene
  // is created.
  engine::JniHelper::registerDesktopMethod(JavaBridge::kAppActivityClass, "isNetworkAvailable",
                                   JavaBridge::kIsNetworkAvailableSignature,
                                   [](const std::vector<std::string>&) -> engine::JavaValue { return true; });
  for (const char* code : {"en", "vi"}) {
    SCOPED_TRACE(code);
    // Set before the scene is created, so that its labels are built in this language.
    LanguageManager::getInstance()->setCurrentLanguage(code);
    MatchStake::choose(5000);
    GameScene* scene = GameScene::createScene(SOLO_SCORE_MODE);
    ASSERT_NE(scene, nullptr);
    run(scene);
    step(2.0);
    keep(std::string("match_level_labels_") + code);
    engine::Node* plate = scene->getChildByName(GameScene::kSoloLevelBg);
    ASSERT_NE(plate, nullptr);
    const Ink user = inkOn(plate->getChildByName(GameScene::kUserLevelLabel));
    const Ink opponent = inkOn(plate->getChildByName(GameScene::kOpponentLevelLabel));
    EXPECT_GT(user.pixels, 50);
    EXPECT_GT(opponent.pixels, 50);
    // Measured between the drawn letters: the opponent's first pixel must lie at least 20 to the
    // right of the user's last one.
    EXPECT_GE(opponent.box.getMinX() - user.box.getMaxX(), 20.0f) << "well apart, more than a space"
        << boxText(user.box) << " and " << boxText(opponent.box);
  }
  // Registrations are static and would otherwise carry over into later tests.
  engine::JniHelper::clearDesktopMethods();
}

}  // namespace

namespace {

// Walks the rows on the screen, checking that each bar stops short of its Claim button and that
// the button's title reads in both its states.
TEST_F(FitLookTest, AnAchievementsBarEndsBeforeItsClaimAndEveryClaimReads) {
  // The entries are split by '*'. Together they have to yield at least one enabled and one
  // disabled Claim, or the last two checks fail.
  readyAchievements("1|1|1*2|4|0*3|100|0");
  AchievementLayer* list =
      overAPlainScene([] { return AchievementLayer::createLayer(); }, AchievementLayer::kMenuZOrder);
  ASSERT_NE(list, nullptr);
  step(2.5);
  keep("achievement_rows");
  auto* rows = dynamic_cast<engine::ui::ListView*>(list->getDescendantByName(AchievementLayer::kListView));
  ASSERT_NE(rows, nullptr);
  // Counted so that the test cannot pass by skipping every row.
  int disabledSeen = 0;
  int enabledSeen = 0;
  for (engine::Node* row : rows->getItems()) {
    engine::Node* bar = row->getDescendantByName("progress_bg");
    auto* claim = dynamic_cast<engine::ui::Button*>(row->getDescendantByName(AchievementLayer::kClaimButton));
    if (bar == nullptr || claim == nullptr || !claim->isVisible()) continue;
    const engine::Rect barBox = worldBox(bar), claimBox = worldBox(claim);
    // A row outside the window has no pixels to measure. One that is partly visible is still
    // checked.
    if (claimBox.getMinY() > kHeight || claimBox.getMaxY() < 0) continue;  // scrolled out of view
    EXPECT_LT(barBox.getMaxX(), claimBox.getMinX()) << boxText(barBox) << " and " << boxText(claimBox);
    if (claim->isEnabled()) {
      const Ink ink = inkOf(claim->getTitleRenderer(), claimBox);
      ++enabledSeen;
      EXPECT_GT(ink.pixels, 60);
      // Its title colour is fixed; the button's picture has to carry it (large bold letters: 3:1).
      EXPECT_GE(ink.contrast, 3.0) << "the Claim's title on its button";
      continue;
    }
    // Two disabled titles are enough to measure. Later rows still have their bar compared above
    // and still raise the count.
    if (++disabledSeen > 2) continue;
    const Ink ink = inkOf(claim->getTitleRenderer(), claimBox);
    EXPECT_GT(ink.pixels, 60);
    // A stricter limit than the 3.0 for the enabled title.
    EXPECT_GE(ink.contrast, 4.5) << "the disabled Claim's title on its button";
  }
  EXPECT_GT(disabledSeen, 0);
  EXPECT_GT(enabledSeen, 0);
}

}  // namespace

