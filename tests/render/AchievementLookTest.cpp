// AchievementLookTest.cpp - the achievement list drawn by the window host as a player meets it: each
// row shows its progress track and its two wings over the row's board, and every reward amount stays
// on its plate. The frame is kept as looks/achievements.png.
#include <string>

#include "LookFixture.h"
#include "engine/ui/ListView.h"
#include "menus/AchievementLayer.h"

namespace {

using AchievementLookTest = WindowLookTest;

engine::Node* inRow(engine::Node* row, const std::string& name) {
  for (engine::Node* child : row->getChildren()) {
    if (child->getName() == name) return child;
    if (engine::Node* found = inRow(child, name)) return found;
  }
  return nullptr;
}

TEST_F(AchievementLookTest, ARowShowsItsTrackAndWingsAndKeepsItsRewardsOnTheirPlates) {
  readyAchievements("1|1|0*2|4|0*3|40|0*4|0|0");
  ASSERT_NE(overAPlainScene([] { return AchievementLayer::createLayer(); }, AchievementLayer::kMenuZOrder),
            nullptr);
  step(2.0);  // past the intro
  keep("achievements");
  auto* rows = dynamic_cast<engine::ui::ListView*>(find(AchievementLayer::kListView));
  ASSERT_NE(rows, nullptr);
  ASSERT_GE(rows->getItems().size(), 3u);
  // The first rows pay the widest amounts of the top of the list ("x20000", "x50000").
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    engine::Node* row = rows->getItems()[i];
    const engine::Rect rowBox = worldBox(row);
    for (const char* name : {"progress_bg", "left_wing", "right_wing"}) {
      engine::Node* part = inRow(row, name);
      ASSERT_NE(part, nullptr) << name;
      EXPECT_GT(inkOf(part, rowBox).pixels, 100) << name << " shows on the row";
    }
    for (const char* plateName : {"hint_bg", "shuffle_bg", "adding_time_bg", "money_bg"}) {
      SCOPED_TRACE(plateName);
      engine::Node* plate = inRow(row, plateName);
      ASSERT_NE(plate, nullptr);
      engine::Node* text = inRow(plate, "text");
      ASSERT_NE(text, nullptr);
      const engine::Rect plateBox = worldBox(plate);
      const Ink ink = inkOf(text, rowBox);
      ASSERT_GT(ink.pixels, 10) << "the amount shows";
      EXPECT_TRUE(contains(plateBox, ink.box)) << boxText(ink.box) << " on the plate " << boxText(plateBox);
    }
  }
}

}  // namespace
