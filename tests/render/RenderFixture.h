// RenderFixture.h - a fresh Director with the window host's GL renderer under a private Xvfb, and
// helpers to draw one frame into a small off-screen target and read its pixels.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "XvfbDisplay.h"
#include "desktop/WindowHost.h"
#include "engine/engine.h"

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (XvfbDisplay::find().empty()) GTEST_SKIP() << "Xvfb is not installed; the window and GL tests need it";
    engine::Director::getInstance()->resetForTests();
    xvfb_ = std::make_unique<XvfbDisplay>();
    ASSERT_TRUE(xvfb_->ok()) << xvfb_->error();
    desktop::WindowHost::Config config;
    config.hidden = hiddenWindow();
    std::string error;
    host_ = desktop::WindowHost::open(config, error);
    ASSERT_TRUE(host_) << error;
  }

  void TearDown() override {
    engine::Director::getInstance()->resetForTests();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    host_.reset();
    xvfb_.reset();
  }

  virtual bool hiddenWindow() const { return true; }

  engine::GLRenderer& gl() { return *host_->renderer(); }

  // Frame, design and target all `w` x `h`, so one design unit is one pixel.
  void useTarget(int w, int h) {
    ASSERT_TRUE(gl().setOffscreenTarget(w, h));
    auto* director = engine::Director::getInstance();
    director->setFrameSize(engine::Size(static_cast<float>(w), static_cast<float>(h)));
    director->setDesignResolutionSize(static_cast<float>(w), static_cast<float>(h),
                                      engine::ResolutionPolicy::NO_BORDER);
  }

  // Runs the scene for one frame (or `frames`) and reads the target back.
  engine::Image draw(engine::Scene* scene, int frames = 1, float dt = 0) {
    auto* director = engine::Director::getInstance();
    if (director->getRunningScene() != scene) director->runWithScene(scene);
    for (int i = 0; i < frames; ++i) director->mainLoop(dt);
    engine::Image image;
    EXPECT_TRUE(gl().readPixels(image));
    return image;
  }

  std::unique_ptr<XvfbDisplay> xvfb_;
  std::unique_ptr<desktop::WindowHost> host_;
};

struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

// A pixel at design point (x, y), y up from the bottom row.
inline Rgba pixelAt(const engine::Image& image, int x, int y) {
  const int row = image.getHeight() - 1 - y;
  const unsigned char* p = image.getData() + (static_cast<size_t>(row) * image.getWidth() + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

inline bool near(const Rgba& p, int r, int g, int b, int a, int tolerance = 6) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance &&
         std::abs(p.a - a) <= tolerance;
}

inline std::string show(const Rgba& p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
         std::to_string(p.a) + ")";
}

// A texture painted by `paint(x, y)` with y down from the top row, as pictures are stored.
inline std::shared_ptr<engine::Texture2D> paintedTexture(
    int w, int h, const std::function<engine::Color4B(int, int)>& paint, const std::string& key) {
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const engine::Color4B c = paint(x, y);
      unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
    }
  engine::Image image;
  image.initWithRawData(pixels.data(), w, h);
  auto texture = engine::Texture2D::createWithImage(image, key);
  engine::TextureCache::getInstance()->addTexture(key, texture);
  return texture;
}

inline std::shared_ptr<engine::Texture2D> solidTexture(int w, int h, const engine::Color4B& color,
                                                       const std::string& key) {
  return paintedTexture(
      w, h, [color](int, int) { return color; }, key);
}

inline const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
