// MenuLookTest.cpp - the main menu drawn by the window host as a player meets it: a long player's
// name stays on its dark band; each support-item count reads below its own icon, on the panel's
// board; the leaderboard's title stays on its ribbon. The frames are kept as looks/menu_*.png.
#include <cmath>
#include <map>
#include <string>

#include "LookFixture.h"
#include "engine/render/SpriteFrameCache.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"

namespace {

using MenuLookTest = WindowLookTest;

// How far the dark band under a name reaches left and right of `x` on row `y` of `image`.
std::pair<int, int> bandAround(const engine::Image& image, int x, int y) {
  const Rgba band = pixelAt(image, x, y);
  auto onBand = [&](int at) {
    const Rgba p = pixelAt(image, at, y);
    return std::abs(p.r - band.r) + std::abs(p.g - band.g) + std::abs(p.b - band.b) < 40;
  };
  int left = x, right = x;
  while (left > 0 && onBand(left - 1)) --left;
  while (right < image.getWidth() - 1 && onBand(right + 1)) ++right;
  return {left, right};
}

TEST_F(MenuLookTest, ALongNameStaysOnItsBand) {
  for (const char* name : {"Nguyễn Thị Minh Khai", "WWWWWWWWWWWWWWW", "An"}) {
    SCOPED_TRACE(name);
    UserManager::getInstance()->setUserName(name, UserManager::SAVE_LOCAL);
    run(MainMenuScene::createScene());
    step(1.0);
    keep(std::string("menu_name_band_") + std::to_string(std::string(name).size()));
    engine::Node* panel = find(MainMenuScene::kUserInfo);
    ASSERT_NE(panel, nullptr);
    engine::Node* label = panel->getChildByName(MainMenuScene::kNameLabel);
    ASSERT_NE(label, nullptr);
    const Ink ink = inkOf(label, worldBox(panel));
    ASSERT_GT(ink.pixels, 30) << "the name shows";
    label->setVisible(false);
    const engine::Image bare = frame();
    label->setVisible(true);
    const engine::Vec2 centre = label->convertToWorldSpace(
        engine::Vec2(label->getContentSize().width / 2, label->getContentSize().height / 2));
    const auto [left, right] = bandAround(bare, static_cast<int>(centre.x), static_cast<int>(centre.y));
    EXPECT_GE(ink.box.getMinX(), left) << boxText(ink.box) << " on the band " << left << "-" << right;
    EXPECT_LE(ink.box.getMaxX(), right + 1) << boxText(ink.box) << " on the band " << left << "-" << right;
    EXPECT_GE(ink.contrast, 3.0) << "light letters on the dark band";
  }
}

// The colour most pixels of `box` have in `image`: a panel's board.
Rgba commonColour(const engine::Image& image, const engine::Rect& box) {
  std::map<uint32_t, int> counts;
  for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y)
    for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
      const Rgba p = pixelAt(image, x, y);
      ++counts[static_cast<uint32_t>(p.r << 16 | p.g << 8 | p.b)];
    }
  uint32_t best = 0;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) best = colour, most = count;
  return {static_cast<unsigned char>(best >> 16), static_cast<unsigned char>(best >> 8 & 0xff),
          static_cast<unsigned char>(best & 0xff), 255};
}

class MenuCountsLookTest : public WindowLookTest {
 protected:
  WindowOptions windowOptions() const override {
    WindowOptions options;
    options.randomSeed = 5;  // the falling glow points in the same places every run
    return options;
  }
};

// Every count lies below its icon in the strip with a gap between their solid pixels, and all of its
// ink lies on the panel's board (not on its rim, its shadow or the screen behind it).
TEST_F(MenuCountsLookTest, ASupportItemCountReadsBelowItsIconOnThePanel) {
  UserManager* user = UserManager::getInstance();
  user->setUserName("Anna", UserManager::SAVE_LOCAL);  // no renaming popup
  user->setAddingTimeItemNum(3, UserManager::SAVE_LOCAL);
  user->setHintItemNum(48, UserManager::SAVE_LOCAL);
  user->setShuffleItemNum(88, UserManager::SAVE_LOCAL);
  run(MainMenuScene::createScene());
  step(1.0);
  keep("menu_item_counts");
  engine::Node* panel = find(MainMenuScene::kUserInfo);
  ASSERT_NE(panel, nullptr);
  engine::SpriteFrame* stripFrame =
      engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("user_infor_support_item.png");
  engine::Node* strip = nullptr;
  for (engine::Node* child : panel->getChildren())
    if (auto* sprite = dynamic_cast<engine::Sprite*>(child);
        sprite != nullptr && stripFrame != nullptr && sprite->isFrameDisplayed(stripFrame))
      strip = sprite;
  ASSERT_NE(strip, nullptr) << "the item strip";
  const engine::Rect panelBox = worldBox(panel);

  // The panel's own picture: the frame with all that lies on it hidden.
  for (engine::Node* child : panel->getChildren()) child->setVisible(false);
  const engine::Image bare = frame();
  for (engine::Node* child : panel->getChildren()) child->setVisible(true);
  const Rgba board = commonColour(bare, panelBox);

  for (const char* name :
       {MainMenuScene::kAddingTimeLabel, MainMenuScene::kHintLabel, MainMenuScene::kShuffleLabel}) {
    SCOPED_TRACE(name);
    engine::Node* count = panel->getChildByName(name);
    ASSERT_NE(count, nullptr);
    const Ink ink = inkOf(count, panelBox);
    ASSERT_GT(ink.pixels, 20) << "the count shows";
    // The icon is the strip's part in the count's column (the columns are 30 units apart).
    const float x = ink.box.getMidX();
    const engine::Rect column(x - 14, panelBox.getMinY(), 28, panelBox.size.height);
    const engine::Rect icon = solidBoxOf(strip, column);
    ASSERT_GT(icon.size.width, 0) << "an icon above the count";
    EXPECT_GE(icon.getMinY() - ink.box.getMaxY(), 1.0f)
        << "count " << boxText(ink.box) << " under its icon " << boxText(icon);
    int off = 0;
    for (int py = static_cast<int>(ink.box.getMinY()); py < static_cast<int>(ink.box.getMaxY()); ++py)
      for (int px = static_cast<int>(ink.box.getMinX()); px < static_cast<int>(ink.box.getMaxX()); ++px) {
        const Rgba p = pixelAt(bare, px, py);
        if (std::abs(p.r - board.r) + std::abs(p.g - board.g) + std::abs(p.b - board.b) > 24) ++off;
      }
    EXPECT_EQ(off, 0) << "pixels of the count's box " << boxText(ink.box) << " off the panel's board";
  }
}

// Both tabs' titles, in both languages, lie on the ribbon's body: inside its ends (the folded tails
// are not the body) and on the screen.
TEST_F(MenuLookTest, TheLeaderboardTitleStaysOnItsRibbon) {
  UserManager::getInstance()->setUserName("Anna", UserManager::SAVE_LOCAL);  // no renaming popup
  for (const char* language : {"vi", "en"}) {
    LanguageManager::getInstance()->setCurrentLanguage(language);
    run(MainMenuScene::createScene());
    step(1.0);
    for (const char* tab : {MainMenuScene::kMoneyTab, MainMenuScene::kClassicTab}) {
      SCOPED_TRACE(std::string(language) + " " + tab);
      ASSERT_TRUE(tap(tab));
      step(0.5);
      keep(std::string("menu_leaderboard_") + language + "_" + tab);
      engine::Node* title = find(MainMenuScene::kLeaderboardTitle);
      ASSERT_NE(title, nullptr);
      engine::Node* label = title->getChildByName(MainMenuScene::kLeaderboardTitleLabel);
      ASSERT_NE(label, nullptr);
      const engine::Rect ribbon = worldBox(title);
      const Ink ink = inkOf(label, engine::Rect(0, ribbon.getMinY(), kWidth, ribbon.size.height));
      ASSERT_GT(ink.pixels, 100) << "the title shows";
      constexpr float kTail = 24;  // each folded end of the ribbon
      EXPECT_LE(ink.box.getMaxX(), ribbon.getMaxX() - kTail) << boxText(ink.box) << " on " << boxText(ribbon);
      EXPECT_GE(ink.box.getMinX(), std::max(0.0f, ribbon.getMinX() + kTail)) << boxText(ink.box);
    }
  }
}

}  // namespace
