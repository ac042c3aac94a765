// ScreensLookTest.cpp - the classic screens, the shop and the settings popup drawn by the window
// host with the game's own sheets, as a player meets them; each frame is kept in the build tree
// (screens/<name>.png) to be looked at, and must show a picture, not a blank or one-colour frame.
#include <set>

#include "LookFixture.h"
#include "classic/ClassicGameScene.h"
#include "classic/ClassicWinScene.h"
#include "classic/ContinuingClassicPopup.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "ui/SettingsLayer.h"
#include "ui/ShopLayer.h"

namespace {

class ScreensLookTest : public WindowLookTest {
 protected:
  WindowOptions windowOptions() const override {
    WindowOptions options;
    options.lightOffTutorialSeen = true;
    return options;
  }

  // The frame drawn after one more frame of time, kept as screens/<name>.png, with enough colours
  // to be a picture.
  void keep(const std::string& name) {
    step(testsupport::kFrameSeconds);
    const engine::Image image = WindowLookTest::keep(name, "screens");
    std::set<uint32_t> colours;
    for (int y = 0; y < image.getHeight(); y += 9)
      for (int x = 0; x < image.getWidth(); x += 9) {
        const Rgba p = pixelAt(image, x, y);
        colours.insert(static_cast<uint32_t>(p.r << 16 | p.g << 8 | p.b));
      }
    EXPECT_GT(colours.size(), 40u) << name;
  }

  ClassicGameScene* levelInPlay(int level) {
    UserManager::getInstance()->setCurrentLevel(level);
    run(ClassicGameScene::createScene());
    auto* scene = dynamic_cast<ClassicGameScene*>(running());
    EXPECT_NE(scene, nullptr);
    stepUntil([scene] { return scene != nullptr && scene->isTimerRunning(); }, 10.0);
    return scene;
  }
};

}  // namespace

TEST_F(ScreensLookTest, ClassicLevelInPlay) {
  for (int level : {0, 68}) {
    SCOPED_TRACE(level);
    ClassicGameScene* scene = levelInPlay(level);
    ASSERT_NE(scene, nullptr);
    // One tile selected, the hint pair marked.
    const std::vector<int> pair = scene->getGameBoard()->getSuggestZunkel();
    scene->clickAction(pair[0]);
    scene->actionWhenUseHintItem(scene->getTileButton(pair[1]));
    step(0.3);
    keep(level == 0 ? "classic_level_12_columns" : "classic_level_20_columns");
  }
}

TEST_F(ScreensLookTest, ClassicLightOffTutorial) {
  engine::UserDefault::getInstance()->setBoolForKey(ClassicGameScene::kLightOffTutorialKey, false);
  levelInPlay(0);
  keep("classic_light_off_tutorial");
}

TEST_F(ScreensLookTest, ClassicLevelCleared) {
  UserManager::getInstance()->setCurrentLevel(3);
  run(ClassicWinScene::createScene(3, 2, 60, 144));
  step(8.0);
  keep("classic_level_cleared");
}

TEST_F(ScreensLookTest, ClassicOutOfTime) {
  ClassicGameScene* scene = levelInPlay(0);
  ASSERT_NE(scene, nullptr);
  scene->endGame(0);
  step(5.5);
  keep("classic_out_of_time");
}

TEST_F(ScreensLookTest, ContinueOrRestart) {
  UserManager::getInstance()->setCurrentLevel(5);
  UserManager::getInstance()->setCurrentScore(1234);
  run(MainMenuScene::createScene());
  ContinuingClassicPopup* popup = ContinuingClassicPopup::createPopup();
  ASSERT_NE(popup, nullptr);
  running()->addChild(popup, 7);
  step(1.0);
  keep("classic_continue_popup");
}

TEST_F(ScreensLookTest, ShopAndSettingsOverALevel) {
  struct Case {
    const char* name;
    engine::Node* (*make)();
  };
  const Case kCases[] = {
      {"shop", [] { return static_cast<engine::Node*>(ShopLayer::createLayer()); }},
      {"settings", [] { return static_cast<engine::Node*>(SettingsLayer::createLayer()); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(levelInPlay(0), nullptr);
    engine::Node* layer = c.make();
    ASSERT_NE(layer, nullptr);
    running()->addChild(layer, ClassicGameScene::kPopupZ);
    step(3.0);  // the entrance and its title
    keep(c.name);
  }
}
