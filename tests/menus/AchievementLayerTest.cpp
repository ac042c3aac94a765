// AchievementLayerTest.cpp - the achievement list: percentages, rows from the layout, the claim that pays
// once, and a layout file that lacks its nodes.
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/platform/Settings.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Text.h"
#include "manager/EncryptManager.h"
#include "menus/AchievementLayer.h"
#include "tests/ui/UiTest.h"
#include "utils/HexToBinary.h"

namespace {

// Checks the share and completion rules as plain functions first, then the achievement list as a
// player meets it. readyAchievements puts the player's entries into the shared AchievementManager
// and has to run before open, which adds the layer to the scene and steps past its intro. row,
// inRow and rowText then reach the widgets by name. The claim tests compare the shared
// UserManager's money and hints, and the stored claimed flag, with what they were before the tap.
TEST(AchievementPercentTest, ShareOfTheGoal) {
  struct Case {
    const char* name;
    int progress, totalNeed;
    float percent;
    bool complete;
  };
  // 1 of 3 gives 33.33 percent, and 5 of 3 is held at 100. A goal of zero or less gives 0 and is
  // never complete, even with progress 4, so nothing is divided by zero; negative progress gives 0
  // as well.
  const Case kCases[] = {
      {"0 of 3", 0, 3, 0.0f, false},         {"1 of 3", 1, 3, 100.0f / 3, false},
      {"3 of 3", 3, 3, 100.0f, true},        {"5 of 3", 5, 3, 100.0f, true},
      {"goal 0", 0, 0, 0.0f, false},         {"goal 0 progress 4", 4, 0, 0.0f, false},
      {"negative goal", 2, -1, 0.0f, false}, {"negative progress", -2, 3, 0.0f, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FLOAT_EQ(AchievementLayer::percentOf(c.progress, c.totalNeed), c.percent);
    EXPECT_EQ(AchievementLayer::isComplete(c.progress, c.totalNeed), c.complete);
  }
}

class AchievementLayerTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    scene = runPlainScene();
  }
  // The settings are global and the bare layout test points them at its own files, so they are put
  // back before the next test.
  void TearDown() override {
    engine::resetSettings();
    UiTest::TearDown();
  }

  // The packaged definitions with `progress` as the player's entries.
  static void readyAchievements(const std::string& progress) {
    // The last call takes no argument, so the progress string has to be in the store before it.
    AchievementManager* store = AchievementManager::getInstance();
    store->setNeedToDownAchiementConfig(false);
    store->setachievementsFromUserData(progress);
    store->excuteSetAchievementsFromUserDataFunction();
  }

  AchievementLayer* open() {
    AchievementLayer* layer = AchievementLayer::createLayer();
    if (layer == nullptr) return nullptr;
    scene->addChild(layer, AchievementLayer::kMenuZOrder);
    step(2.0);  // past the intro
    return layer;
  }

  // Searches by the list's name and ignores the layer, so only one achievement list may be open at
  // a time. Null when there is no list or the index is past its end.
  static engine::ui::Widget* row(AchievementLayer* /*layer*/, size_t index) {
    auto* list = SceneDriver::find<engine::ui::ListView>(AchievementLayer::kListView);
    return list != nullptr && index < list->getItems().size() ? list->getItems()[index] : nullptr;
  }
  // Depth first: a child is compared before its own children, and the first match wins. A null row
  // is accepted, so calls can be nested without a check in between; the starting node itself is
  // not compared.
  static engine::Node* inRow(engine::Node* row, const char* name) {
    if (row == nullptr) return nullptr;
    for (engine::Node* child : row->getChildren()) {
      if (child->getName() == name) return child;
      if (engine::Node* found = inRow(child, name)) return found;
    }
    return nullptr;
  }
  // A missing node gives a readable text that fails the comparison, where a null pointer would
  // crash the test.
  static std::string rowText(engine::Node* row, const char* name) {
    auto* text = dynamic_cast<engine::ui::Text*>(inRow(row, name));
    return text == nullptr ? "(none)" : text->getString();
  }

  engine::Scene* scene = nullptr;
};

TEST_F(AchievementLayerTest, RowsShowProgressRewardsAndTheClaimState) {
  // Entries are parted by a star and their fields by a bar: 2|4|0 is the second achievement with
  // progress 4, not claimed, and a last field of 1 means claimed.
  readyAchievements("1|1|1*2|4|0*3|100|0*4|0|0");
  AchievementLayer* layer = open();
  ASSERT_NE(layer, nullptr);
  // One row per achievement; the model itself is gone from the list's parent.
  auto* list = SceneDriver::find<engine::ui::ListView>(AchievementLayer::kListView);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getItems().size(), AchievementManager::getInstance()->getAchievementUsers().size());
  EXPECT_EQ(list->getParent()->getChildByName(AchievementLayer::kItemModel), nullptr);
  // With row 3 present, rows 0 to 2 exist too and can be read below.
  ASSERT_NE(row(layer, 3), nullptr);

  // Row 0: complete and claimed. Row 1: 4 of 10. Row 2: complete, not claimed.
  EXPECT_FALSE(inRow(row(layer, 0), AchievementLayer::kClaimButton)->isVisible());
  EXPECT_TRUE(shown(inRow(row(layer, 0), AchievementLayer::kCompletedIcon)));
  // Progress 4 towards a goal of 10 is 100 * 4 / 10 = 40. The button of such a row is there but
  // disabled.
  EXPECT_EQ(rowText(row(layer, 1), AchievementLayer::kPercent), "40%");
  auto* claim1 = dynamic_cast<engine::ui::Button*>(inRow(row(layer, 1), AchievementLayer::kClaimButton));
  ASSERT_NE(claim1, nullptr);
  EXPECT_FALSE(claim1->isEnabled());
  EXPECT_EQ(rowText(row(layer, 2), AchievementLayer::kPercent), "100%");
  EXPECT_FLOAT_EQ(dynamic_cast<engine::ui::LoadingBar*>(inRow(row(layer, 2), AchievementLayer::kProgressBar))
                      ->getPercent(),
                  100.0f);
  EXPECT_TRUE(
      dynamic_cast<engine::ui::Button*>(inRow(row(layer, 2), AchievementLayer::kClaimButton))->isEnabled());
  // The search starts at the money background, so the text found is the one that belongs to the
  // money reward.
  EXPECT_EQ(rowText(inRow(row(layer, 2), AchievementLayer::kMoneyBg), AchievementLayer::kRewardText),
            "x50000");
  // Row 0 is claimed already and row 1 is incomplete, which leaves row 2 as the first one to
  // claim.
  EXPECT_EQ(layer->getFirstClaimableRow(), 2);
  EXPECT_TRUE(shown(AchievementLayer::kExitButton));
}

TEST_F(AchievementLayerTest, AClaimPaysOnceAndAReopenedListShowsItClaimed) {
  readyAchievements("1|1|0");
  UserManager* user = UserManager::getInstance();
  // The amounts are read before the layer opens; the claim must add exactly 5000 and one hint to
  // them.
  const int64_t money = user->getMoney();
  const int hints = user->getHintItemNum();
  AchievementLayer* layer = open();
  ASSERT_NE(layer, nullptr);
  auto* claim = dynamic_cast<engine::ui::Button*>(inRow(row(layer, 0), AchievementLayer::kClaimButton));
  ASSERT_TRUE(shown(claim));
  EXPECT_TRUE(tap(claim));
  EXPECT_EQ(user->getMoney(), money + 5000);
  EXPECT_EQ(user->getHintItemNum(), hints + 1);
  // The stars rise from the middle of the row (its own place, the row being centred on it), drawn from
  // the star's frame, just above the button.
  auto* stars = dynamic_cast<engine::ParticleSystem*>(layer->getChildByName(AchievementLayer::kEffect));
  ASSERT_NE(stars, nullptr);
  engine::Node* claimRow = claim->getParent();
  EXPECT_TRUE(layer->convertToWorldSpace(stars->getPosition()).fuzzyEquals(worldCentre(claimRow), 0.01f))
      << "at " << layer->convertToWorldSpace(stars->getPosition()).x << ", "
      << layer->convertToWorldSpace(stars->getPosition()).y;
  EXPECT_EQ(stars->getDisplayFrame(),
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(AchievementLayer::kStarFrame));
  EXPECT_EQ(stars->getLocalZOrder(), claim->getLocalZOrder() + 1);
  // The store is marked as soon as the tap is handled, while the row's own change is looked at a
  // second later.
  EXPECT_TRUE(AchievementManager::getInstance()->getAchievementUsers()[0].claimed);
  step(1.0);
  EXPECT_FALSE(claim->isVisible());
  EXPECT_TRUE(shown(inRow(row(layer, 0), AchievementLayer::kCompletedIcon)));
  // The result of the tap is ignored, as a hidden button need not take it; only the money counts.
  tap(claim);  // a second press on the spot pays nothing
  EXPECT_EQ(user->getMoney(), money + 5000);

  // The first layer has to go before the second opens, or row could find the old list.
  EXPECT_TRUE(tap(AchievementLayer::kExitButton));
  step(0.1);
  AchievementLayer* again = open();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(inRow(row(again, 0), AchievementLayer::kClaimButton)->isVisible());
  // The only entry is claimed by now, and -1 stands for no row to claim.
  EXPECT_EQ(again->getFirstClaimableRow(), -1);
  EXPECT_EQ(user->getMoney(), money + 5000);
}

TEST_F(AchievementLayerTest, AClaimNearTheEndOfTheRangeStopsThere) {
  readyAchievements("1|1|0");
  UserManager* user = UserManager::getInstance();
  // The reward of 5000 does not fit in the 10 that are left, and the hint count has no room at
  // all, so plain additions would overflow; both must stop at the largest value.
  user->setMoney(std::numeric_limits<int64_t>::max() - 10, UserManager::SAVE_LOCAL);
  user->setHintItemNum(std::numeric_limits<int>::max(), UserManager::SAVE_LOCAL);
  AchievementLayer* layer = open();
  ASSERT_NE(layer, nullptr);
  auto* claim = dynamic_cast<engine::ui::Button*>(inRow(row(layer, 0), AchievementLayer::kClaimButton));
  ASSERT_TRUE(shown(claim));
  EXPECT_TRUE(tap(claim));
  EXPECT_EQ(user->getMoney(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(user->getHintItemNum(), std::numeric_limits<int>::max());
  // The claim counts as used even though only part of the reward fitted.
  EXPECT_TRUE(AchievementManager::getInstance()->getAchievementUsers()[0].claimed);
}

TEST_F(AchievementLayerTest, ALayoutWithoutItsNodesStillOpensAndCloses) {
  // This layout can be read, but its root has no children; the second path in the loop is never
  // written, so that case has no file at all.
  const std::filesystem::path file = writableDir() / "bare_layout.voq";
  const engine::Settings& s = engine::settings();
  ASSERT_TRUE(EncryptManager::getInstance()->encryptText(R"({"version": 1, "root": {"kind": "Node"}})",
                                                         file.string(), hexToBinary(s.dataFileKey),
                                                         hexToBinary(s.dataFileIV)));
  for (const std::string& path : {file.string(), (writableDir() / "missing.voq").string()}) {
    SCOPED_TRACE(path);
    // The layer is created by open, so the path has to be set before that call.
    engine::settings().achievementLayoutFile = path;
    readyAchievements("1|1|0");
    AchievementLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    const size_t children = scene->getChildrenCount();
    // Neither layout provides an exit button to press, so a tap near the corner of the visible
    // area must be enough to close the layer.
    EXPECT_TRUE(tapAt(engine::Director::getInstance()->getVisibleOrigin() + engine::Vec2(20, 20)));
    EXPECT_EQ(scene->getChildrenCount(), children - 1);
  }
}

}  // namespace
