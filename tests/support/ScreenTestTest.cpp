// ScreenTestTest.cpp - the screen fixture itself: a tap by name reaches the button, reads see what a
// player sees, waits give up at their limits, and each test starts from the packaged profile.
#include <chrono>

#include "app/JavaBridge.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "support/ScreenTest.h"

namespace {

using testsupport::ScreenTest;

// A screen with one button inside a panel, and a counter of its clicks.
class TapScene : public engine::Scene {
 public:
  ENGINE_CREATE_FUNC(TapScene)
  static constexpr const char* kPanel = "panel";
  static constexpr const char* kOkButton = "okButton";
  static constexpr const char* kCount = "count";

  bool init() override {
    if (!engine::Scene::init()) return false;
    engine::Node* panel = engine::Node::create();
    panel->setName(kPanel);
    panel->setPosition(400, 300);
    addChild(panel);
    auto* button = engine::ui::Button::create();
    button->setName(kOkButton);
    button->setContentSize(engine::Size(120, 60));
    button->setPosition(engine::Vec2(200, 100));
    button->addClickEventListener([this](engine::Ref*) { onOk(); });
    panel->addChild(button);
    count = engine::ui::Text::create();
    count->setName(kCount);
    count->setString("0");
    panel->addChild(count);
    return true;
  }
  void onOk() {
    ++clicks;
    count->setString(std::to_string(clicks));
  }
  int clicks = 0;
  engine::ui::Text* count = nullptr;
};

TEST_F(ScreenTest, ATapByNameReachesTheButtonAndTheTextShowsIt) {
  TapScene* scene = show<TapScene>();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene);
  EXPECT_TRUE(shown(TapScene::kOkButton));
  EXPECT_TRUE(tap(TapScene::kOkButton));
  EXPECT_EQ(scene->clicks, 1);
  EXPECT_EQ(textOf(TapScene::kCount), "1");

  // A hidden ancestor hides the button, and the tap no longer lands.
  find(TapScene::kPanel)->setVisible(false);
  EXPECT_FALSE(shown(TapScene::kOkButton));
  EXPECT_FALSE(tap(TapScene::kOkButton));
  EXPECT_EQ(scene->clicks, 1);
  EXPECT_FALSE(shown("noSuchNode"));
  EXPECT_EQ(textOf("noSuchNode"), "");
}

TEST_F(ScreenTest, WaitsGiveUpAtTheirLimits) {
  show<TapScene>();
  const uint64_t before = engine::Director::getInstance()->getTotalFrames();
  EXPECT_FALSE(stepUntil([] { return false; }, 0.5));
  EXPECT_EQ(engine::Director::getInstance()->getTotalFrames() - before, 30u) << "half a second of frames";

  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(runUntil([] { return false; }, 0.2));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(waited, 0.2);
  EXPECT_LT(waited, 5.0) << "it stops at its limit";

  int polls = 0;
  EXPECT_TRUE(runUntil([&] { return ++polls == 3; }, 5.0));
}

TEST_F(ScreenTest, StartsFromTheTemplateProfileWithTheNetworkUp) {
  EXPECT_TRUE(std::filesystem::exists(UserManager::getUserFilePath()));
  EXPECT_EQ(UserManager::getUserFilePath().rfind(writableDir().string(), 0), 0u) << "in the temporary folder";
  EXPECT_TRUE(JavaBridge::isNetworkAvailable());
  setNetworkAvailable(false);
  EXPECT_FALSE(JavaBridge::isNetworkAvailable());
}

}  // namespace
