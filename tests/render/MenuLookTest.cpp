// MenuLookTest.cpp - the main menu drawn by the window host as a player meets it: a long player's
// name stays on its dark band. The frames are kept as looks/menu_*.png.
#include <cmath>
#include <string>

#include "LookFixture.h"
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

}  // namespace
