// ClassicSceneEffectsTest.cpp - the level scene's looks over time: the support items' idle hint, the
// refreshed items' fly-in, the language and tile-set refreshes, the reshuffle's re-skin, and the
// lightning drawn along a path.
#include <gtest/gtest.h>

#include <cmath>

#include "ClassicLevelTest.h"
#include "board/TileImageTable.h"
#include "classic/ClassicGameScene.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Sprite.h"
#include "ui/StormEfx.h"

namespace {

// Starts a level, steps the clock by hand and inspects the scene's nodes to check what the player
// would see at that moment. The helpers find tiles, icons and effects by node name, type or
// z-order, and compare tile pictures with the board's cells, so the board is the reference and the
// scene is what is tested. Counts are taken before and after an action, and a test that expects
// something to vanish first asserts that it was there.
class ClassicSceneEffectsTest : public classictest::ClassicLevelTest {
 protected:
  // A null button, a missing icon and an icon without a frame all give an empty string, so a
  // broken tile shows up as a failed comparison instead of a crash.
  static std::string pictureOf(engine::Node* button) {
    auto* icon =
        button != nullptr ? button->getChildByName<engine::Sprite>(ClassicGameScene::kAnimal) : nullptr;
    if (icon == nullptr || icon->getSpriteFrame() == nullptr) return "";
    return icon->getSpriteFrame()->getName();
  }
  // Every playfield tile shows the picture of its cell's type in `tileSet`, at its type's scale.
  static void expectTilesShowTheirCells(ClassicGameScene* scene, int tileSet) {
    const std::vector<std::string>& pictures = tileImageTable(tileSet);
    GameBoard* board = scene->getGameBoard();
    for (ZunkelObject* cell : board->getArrayZunkel()) {
      // Cells outside the playfield are skipped, since they need not have a button. Hidden tiles
      // are not skipped: visibility is not looked at.
      if (!board->isPlayfield(cell->index)) continue;
      engine::Node* button = scene->getTileButton(cell->index);
      // ASSERT leaves this helper but not the test that called it, so the caller's later checks
      // still run.
      ASSERT_NE(button, nullptr) << cell->index;
      // Types count from 1 and the picture table from 0: type 1 shows pictures[0]. A playfield
      // cell must therefore hold a type of at least 1.
      EXPECT_EQ(pictureOf(button), pictures[cell->type - 1]) << cell->index;
      // The scale changes at type 42: type 41 is drawn at 0.5, type 42 at 1.
      EXPECT_FLOAT_EQ(button->getChildByName(ClassicGameScene::kAnimal)->getScale(),
                      cell->type < 42 ? 0.5f : 1.0f)
          << cell->index;
    }
  }
  // Counts marked tiles, at most one marker per tile, so one hinted pair gives 2.
  static int countHintMarkers(ClassicGameScene* scene) {
    int markers = 0;
    GameBoard* board = scene->getGameBoard();
    for (ZunkelObject* cell : board->getArrayZunkel()) {
      engine::Node* button = scene->getTileButton(cell->index);
      if (button != nullptr && button->getChildByName(ClassicGameScene::kHintEffect) != nullptr) ++markers;
    }
    return markers;
  }
  // Looks at direct children only, and the cast also accepts classes derived from T. A negative z
  // means any z-order, so a negative layer cannot be asked for.
  template <class T>
  static int countChildren(engine::Node* parent, int z = -1) {
    int n = 0;
    for (engine::Node* child : parent->getChildren()) {
      if (dynamic_cast<T*>(child) != nullptr && (z < 0 || child->getLocalZOrder() == z)) ++n;
    }
    return n;
  }
  // Gives the icon inside the named button, as the idle hint moves the icon and not the button.
  // Null if either node is missing.
  static engine::Node* icon(ClassicGameScene* scene, const char* item) {
    engine::Node* button = scene->getChildByName(item);
    return button != nullptr ? button->getChildByName(ClassicGameScene::kButtonIcon) : nullptr;
  }
};

}  // namespace

// The adding-time icon waits 12 s, wiggles twice (0.75 s each), then the hint icon blinks three times
// (0.5 s each) and the shuffle icon spins 720 degrees out and back; the cycle is 13.5 s.
TEST_F(ClassicSceneEffectsTest, TheIdleItemHintRunsItsCycle) {
  // There is no waitForPlay() here, because the moments below are counted from the start of the
  // level.
  ClassicGameScene* scene = startLevel(0);
  ASSERT_NE(scene, nullptr);
  engine::Node* adding = icon(scene, ClassicGameScene::kAddingTimeButton);
  engine::Node* hint = icon(scene, ClassicGameScene::kHintButton);
  engine::Node* shuffle = icon(scene, ClassicGameScene::kShuffleButton);
  ASSERT_TRUE(adding && hint && shuffle);
  struct Moment {
    double at;  // seconds since the level started
    float addingRotation;
    bool hintShown;
    float shuffleRotation;
    float tolerance;
  };
  // Times must ascend, as the loop steps by the difference to the previous row. The first wiggle
  // starts at 12 and the second at 12.75, so 12.3 and 13.05 are both 0.3 s into one and expect the
  // same angle; 25.8 is 12.3 plus the 13.5 s cycle. The hint icon blinks from 13.5 on, which puts
  // 14.6 in the third blink.
  const Moment kMoments[] = {
      {11.9, 0, true, 0, 0.01f},     // still waiting
      {12.3, -21, true, 0, 6},       // first wiggle, second turn under way (-30 + 9)
      {13.05, -21, true, 0, 6},      // second wiggle
      {13.6, 0, false, 0, 0.01f},    // the hint icon's first blink: hidden
      {13.9, 0, true, 0, 0.01f},     // and shown again
      {14.6, 0, false, 0, 0.01f},    // third blink
      {15.75, 0, true, 720, 0.01f},  // the shuffle icon has spun out and waits
      {16.75, 0, true, 0, 0.01f},    // and spun back
      {25.8, -21, true, 0, 6},       // the next cycle
  };
  double now = 0;
  for (const Moment& m : kMoments) {
    SCOPED_TRACE(m.at);
    step(m.at - now);
    now = m.at;
    EXPECT_NEAR(adding->getRotation(), m.addingRotation, m.tolerance);
    EXPECT_EQ(hint->isVisible(), m.hintShown);
    // The fixed tolerance is enough because no row samples the shuffle icon in mid-spin; the row's
    // tolerance is for the adding-time icon, which is caught moving.
    EXPECT_NEAR(shuffle->getRotation(), m.shuffleRotation, 0.01f);
  }
}

TEST_F(ClassicSceneEffectsTest, ARefreshedItemShowsItsCountAndFliesIn) {
  struct Case {
    const char* name;
    bool hint, shuffle, addingTime;
    int count;  // stored for every item before the refresh
    int copies;
  };
  // A flagged item sends out five copies: one flag gives 5, three give 15, none gives 0.
  const Case kCases[] = {
      {"hint only, 7 left", true, false, false, 7, 5},
      {"all three, none left", true, true, true, 0, 15},
      {"nothing flagged", false, false, false, 3, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ClassicGameScene* scene = startLevel(0);
    waitForPlay();
    UserManager* user = UserManager::getInstance();
    user->setHintItemNum(c.count, UserManager::SAVE_LOCAL);
    user->setShuffleItemNum(c.count, UserManager::SAVE_LOCAL);
    user->setAddingTimeItemNum(c.count, UserManager::SAVE_LOCAL);
    // The copies are recognised by z-order 10000, so sprites already on that layer are subtracted.
    const int before = countChildren<engine::Sprite>(scene, 10000);
    scene->updateUIWhenSupportItemChanged(c.hint, c.shuffle, c.addingTime);
    EXPECT_EQ(countChildren<engine::Sprite>(scene, 10000) - before, c.copies);

    engine::Node* hint = item(scene, ClassicGameScene::kHintButton);
    // Only the row that flags the hint alone has 5 copies, so whatever flies here belongs to the
    // hint button.
    if (c.copies == 5) {
      // One arc, 300 to 350 away below-left of the button, drawn once for all five copies.
      float radius = -1;
      for (engine::Node* child : scene->getChildren()) {
        if (child->getLocalZOrder() != 10000) continue;
        const engine::Vec2 d = child->getPosition() - hint->getPosition();
        const float r = std::sqrt(d.x * d.x + d.y * d.y);
        // The first copy sets the radius that the others must match. With no copy found it stays
        // at -1 and the range check below fails.
        if (radius < 0) radius = r;
        EXPECT_NEAR(r, radius, 0.01f);
        EXPECT_LT(d.x, 0);
        EXPECT_LT(d.y, 0);
        EXPECT_NEAR(child->getScale(), 34.0f / 80.0f, 0.001f);
      }
      EXPECT_GE(radius, 300.0f - 0.01f);
      EXPECT_LE(radius, 350.0f + 0.01f);
    }
    if (c.hint) {
      engine::Node* badge = hint->getChildByName(ClassicGameScene::kRemainingItemNumber);
      // The number and the add icon exclude each other: 7 left shows the badge, 0 left shows the
      // add icon.
      EXPECT_EQ(badge->isVisible(), c.count > 0);
      EXPECT_EQ(hint->getChildByName(ClassicGameScene::kAddIcon)->isVisible(), c.count < 1);
    }
    step(0.6);
    EXPECT_EQ(countChildren<engine::Sprite>(scene, 10000), before) << "the copies remove themselves";
  }
}

TEST_F(ClassicSceneEffectsTest, ALanguageChangeRetitlesTheMoreBarAndTheScore) {
  // Set before the level starts, so that the score label has a run score of 300 to show.
  UserManager::getInstance()->setCurrentScore(300);
  ClassicGameScene* scene = startLevel(0);
  waitForPlay();
  const std::string badge = textOf(ClassicGameScene::kRemainingItemNumber);
  LanguageManager* texts = LanguageManager::getInstance();
  texts->setCurrentLanguage("vi");
  scene->updateUIWhenLanguageChanged();
  EXPECT_EQ(textOf(ClassicGameScene::kLightOffButton), texts->getStringForKey("STR_LIGHT_OFF"));
  EXPECT_EQ(textOf(ClassicGameScene::kSettingsButton), texts->getStringForKey("STR_SETTINGS"));
  EXPECT_EQ(textOf(ClassicGameScene::kExitButton), texts->getStringForKey("STR_EXIT"));
  // The literals are needed too: the comparisons above would also pass if the language had not
  // changed, since both sides would then give the same old text.
  EXPECT_EQ(textOf(ClassicGameScene::kLightOffButton), "Tắt đèn");
  EXPECT_EQ(textOf(ClassicGameScene::kScoreLabel), "Điểm: 300");
  EXPECT_EQ(textOf(ClassicGameScene::kRemainingItemNumber), badge) << "the item badges stay";
  texts->setCurrentLanguage("en");
  scene->updateUIWhenLanguageChanged();
  EXPECT_EQ(textOf(ClassicGameScene::kLightOffButton), "Lights");
}

TEST_F(ClassicSceneEffectsTest, ATileSetChangeReskinsEveryTileHiddenOnesTooAndDropsTheHint) {
  UserManager::getInstance()->setHintItemNum(3, UserManager::SAVE_LOCAL);
  UserManager::getInstance()->setTileSetType(TILE_SET_3D_ANIMALS);
  ClassicGameScene* scene = startLevel(0);
  waitForPlay();
  expectTilesShowTheirCells(scene, TILE_SET_3D_ANIMALS);
  // One pair gone (hidden tiles), one marked by a hint.
  GameBoard* board = scene->getGameBoard();
  // Held as a copy, so the second index stays valid after the first click has acted on the board.
  const std::vector<int> gone = board->getSuggestZunkel();
  scene->clickAction(gone[0]);
  scene->clickAction(gone[1]);
  ASSERT_TRUE(tapNode(item(scene, ClassicGameScene::kHintButton)));
  // Without this check, finding 0 markers at the end would prove nothing.
  ASSERT_EQ(countHintMarkers(scene), 2);

  UserManager::getInstance()->setTileSetType(TILE_SET_2D_ANIMALS);
  scene->updateUIWhenTileSetChanged();
  EXPECT_EQ(scene->getTileImages(), tileImageTable(TILE_SET_2D_ANIMALS));
  // This walk includes the two cells of the removed pair, so their hidden tiles must have the new
  // pictures as well.
  expectTilesShowTheirCells(scene, TILE_SET_2D_ANIMALS);
  EXPECT_EQ(countHintMarkers(scene), 0);
}

TEST_F(ClassicSceneEffectsTest, AReshuffleReskinsTheShuffledTilesAndDropsTheHint) {
  UserManager::getInstance()->setHintItemNum(3, UserManager::SAVE_LOCAL);
  UserManager::getInstance()->setShuffleItemNum(3, UserManager::SAVE_LOCAL);
  const int tileSet = UserManager::getInstance()->getTileSetType();
  ClassicGameScene* scene = startLevel(0);
  waitForPlay();
  GameBoard* board = scene->getGameBoard();
  std::vector<int> typesBefore;
  // The types are copied out as numbers because the array holds pointers to the cells.
  for (ZunkelObject* cell : board->getArrayZunkel()) typesBefore.push_back(cell->type);
  ASSERT_TRUE(tapNode(item(scene, ClassicGameScene::kHintButton)));
  ASSERT_EQ(countHintMarkers(scene), 2);

  ASSERT_TRUE(tapNode(item(scene, ClassicGameScene::kShuffleButton)));
  std::vector<int> typesAfter;
  for (ZunkelObject* cell : board->getArrayZunkel()) typesAfter.push_back(cell->type);
  // If no type had changed, the tile check below would pass without any re-skin.
  ASSERT_NE(typesAfter, typesBefore) << "the shuffle moved tiles";
  expectTilesShowTheirCells(scene, tileSet);
  EXPECT_EQ(countHintMarkers(scene), 0);
}

TEST_F(ClassicSceneEffectsTest, EverySegmentOfAPathGetsOneLightningThatLivesAFewFrames) {
  ClassicGameScene* scene = startLevel(0);
  waitForPlay();
  // The path runs down, right and down again, so each added point adds one segment: 4 points give
  // 3.
  const ZunkelPoint a{300, 600}, b{300, 400}, c{700, 400}, d{700, 200};
  struct Case {
    int points;
    int segments;
  };
  for (const Case& k : {Case{2, 1}, Case{3, 2}, Case{4, 3}}) {
    SCOPED_TRACE(k.points);
    const int before = countChildren<StormEfx>(scene);
    scene->drawLines(k.points, a, b, k.points >= 3 ? c : ZunkelPoint{}, k.points == 4 ? d : ZunkelPoint{});
    EXPECT_EQ(countChildren<StormEfx>(scene, 2) - before, k.segments);
    step(0.4);
    // Counted on any z-order, so leftovers on another layer would show too, and the next row
    // starts from none.
    EXPECT_EQ(countChildren<StormEfx>(scene), 0) << "each lives 0.3 s";
  }
}
