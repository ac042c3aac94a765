// LookFixture.h - real screens on the screen fixture drawn by the window host under a private Xvfb:
// by default hidden, into an off-screen target at the design size (one design unit is one pixel), or
// in a shown window the window system sizes; and the ink a text node lays on the screen: the pixels
// that change when it is hidden, their box and their contrast with what lies behind them, and the box
// of a node's solid pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "classic/ClassicGameScene.h"
#include "engine/base/Random.h"
#include "manager/AchievementManager.h"
#include "manager/AnimationManager.h"
#include "manager/GameManager.h"
#include "manager/UserManager.h"
#include "support/ScopedInstance.h"
#include "support/ScreenTest.h"

// WCAG relative luminance of an sRGB colour.
inline double luminance(const Rgba& p) {
  auto channel = [](int c) {
    const double s = c / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(p.r) + 0.7152 * channel(p.g) + 0.0722 * channel(p.b);
}

inline double contrast(const Rgba& a, const Rgba& b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What a text leaves on the screen.
struct Ink {
  int pixels = 0;
  engine::Rect box;  // in design units, y up
  // The contrast the text's ink reaches over most of its pixels: the upper quartile of the
  // per-pixel contrast with the same pixel drawn without the text (the lower part is the glyphs'
  // anti-aliased edges).
  double contrast = 1.0;
};

class WindowLookTest : public testsupport::ScreenTest {
 protected:
  // How a suite wants the window and the game set up; the defaults suit most look tests.
  struct WindowOptions {
    // A shown window at the size the window system gives it, drawn into its own buffer (resizes, real
    // mouse events); else hidden, drawing into an off-screen target of the design size.
    bool shown = false;
    bool initGame = true;                // GameManager::init (the game's configs and offers)
    bool lightOffTutorialSeen = false;   // a classic level starts without its tutorial
    std::optional<int64_t> money;        // the player's money, when the screens need some
    std::optional<uint32_t> randomSeed;  // the same boards and draws every run
  };
  virtual WindowOptions windowOptions() const { return {}; }

  void SetUp() override {
    if (XvfbDisplay::find().empty()) GTEST_SKIP() << "Xvfb is not installed; the window tests need it";
    testsupport::ScreenTest::SetUp();
    const WindowOptions options = windowOptions();
    xvfb_ = std::make_unique<XvfbDisplay>();
    ASSERT_TRUE(xvfb_->ok()) << xvfb_->error();
    desktop::WindowHost::Config config;
    config.hidden = !options.shown;
    std::string error;
    host_ = desktop::WindowHost::open(config, error);
    ASSERT_TRUE(host_) << error;
    engine::Director* director = engine::Director::getInstance();
    if (!options.shown) {
      ASSERT_TRUE(host_->renderer()->setOffscreenTarget(kWidth, kHeight));
      director->setFrameSize(engine::Size(kWidth, kHeight));
    }
    director->setDesignResolutionSize(kWidth, kHeight, engine::ResolutionPolicy::NO_BORDER);
    loadGameSheets();
    animations_.emplace();
    AnimationManager::getInstance()->init();
    if (options.initGame) GameManager::getInstance()->init();
    if (options.lightOffTutorialSeen)
      engine::UserDefault::getInstance()->setBoolForKey(ClassicGameScene::kLightOffTutorialKey, true);
    if (options.money) UserManager::getInstance()->setMoney(*options.money, UserManager::SAVE_LOCAL);
    if (options.randomSeed) engine::seedRandom(*options.randomSeed);
  }
  void TearDown() override {
    // The renderer in use (perhaps not the host's any more) goes while the context is current.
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
    engine::Director* director = engine::Director::getInstance();
    if (director->getRunningScene() == nullptr)
      director->runWithScene(scene);
    else
      director->replaceScene(scene);
    step(testsupport::kFrameSeconds);
  }
  static engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }

  // The layer `make` builds, alone over a plain scene that runs first; null when it is not made.
  template <class Make>
  static auto overAPlainScene(Make make, int zOrder) -> decltype(make()) {
    engine::Scene* scene = engine::Scene::create();
    run(scene);
    auto* layer = make();
    if (layer != nullptr) scene->addChild(layer, zOrder);
    return layer;
  }
  // The packaged achievement list with `progress` ("id|progress|claimed", '*' between) as the
  // player's entries.
  static void readyAchievements(const std::string& progress) {
    AchievementManager* store = AchievementManager::getInstance();
    store->setNeedToDownAchiementConfig(false);
    store->setachievementsFromUserData(progress);
    store->excuteSetAchievementsFromUserDataFunction();
  }

  // The frame as it stands (time does not move), read back.
  engine::Image frame() {
    engine::Director::getInstance()->mainLoop(0);
    engine::Image image;
    EXPECT_TRUE(host_->renderer()->readPixels(image));
    return image;
  }
  // The frame now, kept as <folder>/<name>.png in the build tree to be looked at.
  engine::Image keep(const std::string& name, const std::string& folder = "looks") {
    engine::Image image = frame();
    const std::filesystem::path dir = std::filesystem::path(VOQ_BINARY_DIR) / folder;
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(image.saveToFile((dir / (name + ".png")).string(), true));
    return image;
  }

  // The ink of `text` inside `area` (design units): the frame with it against the frame without it.
  Ink inkOf(engine::Node* text, const engine::Rect& area) {
    Ink ink;
    if (text == nullptr) return ink;
    const engine::Image with = frame();
    const bool wasVisible = text->isVisible();
    text->setVisible(false);
    const engine::Image without = frame();
    text->setVisible(wasVisible);
    std::vector<double> contrasts;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    const int x0 = std::max(0, static_cast<int>(area.getMinX()));
    const int y0 = std::max(0, static_cast<int>(area.getMinY()));
    const int x1 = std::min(kWidth - 1, static_cast<int>(area.getMaxX()));
    const int y1 = std::min(kHeight - 1, static_cast<int>(area.getMaxY()));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const Rgba a = pixelAt(with, x, y);
        const Rgba b = pixelAt(without, x, y);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 24) continue;
        contrasts.push_back(contrast(a, b));
        minX = std::min(minX, static_cast<float>(x));
        maxX = std::max(maxX, static_cast<float>(x));
        minY = std::min(minY, static_cast<float>(y));
        maxY = std::max(maxY, static_cast<float>(y));
      }
    ink.pixels = static_cast<int>(contrasts.size());
    if (contrasts.empty()) return ink;
    ink.box = engine::Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
    const auto quartile = contrasts.begin() + static_cast<std::ptrdiff_t>(contrasts.size() * 3 / 4);
    std::nth_element(contrasts.begin(), quartile, contrasts.end());
    ink.contrast = *quartile;
    return ink;
  }

  // The box of the pixels `node` changes inside `area` by at least half as much as its strongest
  // pixel: a text's solid letters and lines, a picture's solid shapes, without anti-aliased edges and
  // halo.
  engine::Rect solidBoxOf(engine::Node* node, const engine::Rect& area) {
    const engine::Image with = frame();
    node->setVisible(false);
    const engine::Image without = frame();
    node->setVisible(true);
    const int x0 = std::max(0, static_cast<int>(area.getMinX()));
    const int y0 = std::max(0, static_cast<int>(area.getMinY()));
    const int x1 = std::min(kWidth - 1, static_cast<int>(area.getMaxX()));
    const int y1 = std::min(kHeight - 1, static_cast<int>(area.getMaxY()));
    std::vector<int> change(static_cast<size_t>((x1 - x0 + 1) * (y1 - y0 + 1)), 0);
    int strongest = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const Rgba a = pixelAt(with, x, y), b = pixelAt(without, x, y);
        const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        change[static_cast<size_t>((y - y0) * (x1 - x0 + 1) + (x - x0))] = d;
        strongest = std::max(strongest, d);
      }
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        if (strongest == 0 ||
            change[static_cast<size_t>((y - y0) * (x1 - x0 + 1) + (x - x0))] * 2 < strongest)
          continue;
        minX = std::min(minX, static_cast<float>(x));
        maxX = std::max(maxX, static_cast<float>(x));
        minY = std::min(minY, static_cast<float>(y));
        maxY = std::max(maxY, static_cast<float>(y));
      }
    if (minX > maxX) return engine::Rect();
    return engine::Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
  }

  // A node's box on the screen (around all four corners, so a turned node's too).
  static engine::Rect worldBox(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    for (const engine::Vec2& corner : {engine::Vec2(0, 0), engine::Vec2(s.width, 0), engine::Vec2(0, s.height),
                                       engine::Vec2(s.width, s.height)}) {
      const engine::Vec2 p = node->convertToWorldSpace(corner);
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      bottom = std::min(bottom, p.y);
      top = std::max(top, p.y);
    }
    return engine::Rect(left, bottom, right - left, top - bottom);
  }
  static bool contains(const engine::Rect& outer, const engine::Rect& inner) {
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
  }
  static std::string boxText(const engine::Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.getMinX())) + "," + std::to_string(static_cast<int>(r.getMinY())) +
           ")-(" + std::to_string(static_cast<int>(r.getMaxX())) + "," +
           std::to_string(static_cast<int>(r.getMaxY())) + ")";
  }

  static constexpr int kWidth = 1331;
  static constexpr int kHeight = 900;

  desktop::WindowHost& host() { return *host_; }

 private:
  std::unique_ptr<XvfbDisplay> xvfb_;
  std::unique_ptr<desktop::WindowHost> host_;
  std::optional<ScopedInstance<AnimationManager>> animations_;
};
