// ScreensLookTest.cpp - the classic screens, the shop and the settings popup drawn by the window
// host with the game's own sheets, as a player meets them; each frame is kept in the build tree
// (screens/<name>.png) to be looked at, and must show a picture, not a blank or one-colour frame.
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "RenderFixture.h"
#include "classic/ClassicGameScene.h"
#include "classic/ClassicWinScene.h"
#include "classic/ContinuingClassicPopup.h"
#include "manager/AnimationManager.h"
#include "manager/GameManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"
#include "support/ScreenTest.h"
#include "ui/SettingsLayer.h"
#include "ui/ShopLayer.h"

namespace {

class ScreensLookTest : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    if (XvfbDisplay::find().empty()) GTEST_SKIP() << "Xvfb is not installed; the window tests need it";
    testsupport::ScreenTest::SetUp();
    xvfb_ = std::make_unique<XvfbDisplay>();
    ASSERT_TRUE(xvfb_->ok()) << xvfb_->error();
    desktop::WindowHost::Config config;
    config.hidden = true;
    std::string error;
    host_ = desktop::WindowHost::open(config, error);
    ASSERT_TRUE(host_) << error;
    ASSERT_TRUE(host_->renderer()->setOffscreenTarget(1331, 900));
    engine::Director* director = engine::Director::getInstance();
    director->setFrameSize(engine::Size(1331, 900));
    director->setDesignResolutionSize(1331, 900, engine::ResolutionPolicy::NO_BORDER);
    loadGameSheets();
    animations_.emplace();
    AnimationManager::getInstance()->init();
    GameManager::getInstance()->init();
    engine::UserDefault::getInstance()->setBoolForKey(ClassicGameScene::kLightOffTutorialKey, true);
  }
  void TearDown() override {
    engine::Director::getInstance()->resetForTests();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    host_.reset();
    xvfb_.reset();
    animations_.reset();
    testsupport::ScreenTest::TearDown();
  }

  static void run(engine::Scene* scene) {
    ASSERT_NE(scene, nullptr);
    engine::Director::getInstance()->runWithScene(scene);
    step(testsupport::kFrameSeconds);
  }
  static engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }

  // The frame drawn now, kept as screens/<name>.png, with enough colours to be a picture.
  void keep(const std::string& name) {
    step(testsupport::kFrameSeconds);
    engine::Image image;
    ASSERT_TRUE(host_->renderer()->readPixels(image));
    const std::filesystem::path dir = std::filesystem::path(VOQ_BINARY_DIR) / "screens";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(image.saveToFile((dir / (name + ".png")).string(), true));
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

 private:
  std::unique_ptr<XvfbDisplay> xvfb_;
  std::unique_ptr<desktop::WindowHost> host_;
  std::optional<ScopedInstance<AnimationManager>> animations_;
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
