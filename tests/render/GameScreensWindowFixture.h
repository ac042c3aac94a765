// GameScreensWindowFixture.h - a shown window drawing game screens from the build's own painted
// sheets and texts (Vietnamese), with a fresh writable folder and profile; each drawn frame can be
// kept in the build tree to be looked at, and read back pixel by design point.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "RenderFixture.h"
#include "engine/platform/Settings.h"
#include "manager/EncryptManager.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"
#include "utils/HexToBinary.h"

class GameScreensWindowTest : public RenderTest {
 protected:
  bool hiddenWindow() const override { return false; }
  void SetUp() override {
    RenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "voq-screens-render-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    writable = pattern;
    const std::string resources = std::string(VOQ_BINARY_DIR) + "/Resources";
    engine::FileUtils::getInstance()->setSearchPaths({resources, std::string(VOQ_SOURCE_DIR) + "/Resources"});
    engine::FileUtils::getInstance()->setWritablePath(writable.string());
    // The sheets, texts and user template are stored encrypted, as the loading scene reads them.
    EncryptManager::getInstance()->setEncryptEnabled(true, hexToBinary(engine::settings().dataFileKey),
                                                     hexToBinary(engine::settings().dataFileIV), 0);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(resources + "/res", ec))
      if (entry.path().extension() == ".plist")
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("res/" +
                                                                         entry.path().filename().string());
    LanguageManager::getInstance()->init(true);
    LanguageManager::getInstance()->setCurrentLanguage("vi");
    ASSERT_TRUE(UserManager::getInstance()->init());
    readMorePackagedData();
    EncryptManager::getInstance()->setEncryptEnabled(false, "", "", 0);
  }
  // What a subclass reads while the packaged files are decrypted (frame animations, say).
  virtual void readMorePackagedData() {}
  void TearDown() override {
    RenderTest::TearDown();
    engine::FileUtils::getInstance()->setSearchPaths({});
    std::error_code ignored;
    if (!writable.empty()) std::filesystem::remove_all(writable, ignored);
  }

  // Runs `scene` (replacing another running one) for `seconds`, with `during` after every frame,
  // and keeps the last frame as `file` in the build tree.
  engine::Image drawAndKeep(engine::Scene* scene, const char* file, float seconds,
                            const std::function<void()>& during = {}) {
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene() == nullptr) {
      director->runWithScene(scene);
    } else if (director->getRunningScene() != scene) {
      director->replaceScene(scene);
    }
    for (float t = 0; t < seconds; t += 1.0f / 60) {
      director->mainLoop(1.0f / 60);
      if (during) during();
    }
    engine::Image image;
    EXPECT_TRUE(gl().readPixels(image));
    host_->present();
    const std::string shot = std::string(VOQ_BINARY_DIR) + "/" + file;
    EXPECT_TRUE(image.saveToFile(shot, true)) << shot;
    return image;
  }

  // The frame's pixel at a design point (the frame fills the window's view).
  Rgba at(const engine::Image& image, const engine::Vec2& world) const {
    const engine::Vec2 window = host_->worldToWindow(world);
    return pixelAt(image, static_cast<int>(window.x), static_cast<int>(image.getHeight() - window.y));
  }
  // How many colours a 11 x 11 grid over the node's box finds: a painted panel has many.
  size_t coloursIn(const engine::Image& image, const engine::Node* node) const {
    std::set<uint32_t> colours;
    const engine::Size s = node->getContentSize();
    for (int i = 1; i < 12; ++i)
      for (int j = 1; j < 12; ++j) {
        const Rgba p =
            at(image, node->convertToWorldSpace(engine::Vec2(s.width * i / 12, s.height * j / 12)));
        colours.insert(static_cast<uint32_t>(p.r << 16 | p.g << 8 | p.b));
      }
    return colours.size();
  }

  std::filesystem::path writable;
};
