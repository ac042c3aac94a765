// render_bench.cpp - one frame of a full 22 x 8 classic board with its HUD on the GL renderer,
// drawn off-screen under a private Xvfb (Mesa's software GL): draw calls per frame (batching keeps
// them at 20 or fewer) and the renderer's CPU time per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../tests/render/XvfbDisplay.h"
#include "desktop/WindowHost.h"
#include "engine/engine.h"

namespace {

using namespace engine;

std::shared_ptr<Texture2D> sheet(const std::string& key, int w, int h, Color4B tint) {
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = tint.r;
    pixels[i + 1] = static_cast<unsigned char>(tint.g ^ (i / 4 % 64));
    pixels[i + 2] = tint.b;
    pixels[i + 3] = 255;
  }
  Image image;
  image.initWithRawData(pixels.data(), w, h);
  auto texture = Texture2D::createWithImage(image, key);
  TextureCache::getInstance()->addTexture(key, texture);
  return texture;
}

// The board: 176 tiles of one sheet, each a face, an animal and (some) a selection mark; the HUD:
// a top bar, a time bar, score and level labels, buttons on one UI sheet, a star progress timer.
Scene* boardWithHud() {
  auto tiles = sheet("bench_tiles.png", 1024, 1024, Color4B(200, 180, 120, 255));
  auto ui = sheet("bench_ui.png", 512, 512, Color4B(90, 120, 200, 255));
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(30, 40, 70, 255), 1331, 900));
  Node* board = Node::create();
  board->setPosition(60, 60);
  scene->addChild(board);
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 22; ++column) {
      const int animal = (row * 22 + column) % 41;
      Sprite* face = Sprite::createWithTexture(tiles.get(), Rect(0, 900, 55, 64));
      face->setPosition(column * 55 + 27.5f, row * 64 + 32);
      board->addChild(face);
      Sprite* picture =
          Sprite::createWithTexture(tiles.get(), Rect((animal % 16) * 60.0f, (animal / 16) * 70.0f, 50, 56));
      picture->setPosition(27.5f, 32);
      face->addChild(picture);
    }
  auto frame = SpriteFrame::create(ui, Rect(0, 0, 96, 96));
  auto* bar = ui::Scale9Sprite::createWithSpriteFrame(frame.get());
  bar->setContentSize(Size(1331, 110));
  bar->setPosition(665, 845);
  scene->addChild(bar);
  auto* timeBar = ProgressTimer::create(Sprite::createWithTexture(ui.get(), Rect(0, 200, 400, 24)));
  timeBar->setType(ProgressTimer::Type::BAR);
  timeBar->setMidpoint(Vec2(0, 0.5f));
  timeBar->setBarChangeRate(Vec2(1, 0));
  timeBar->setPercentage(70);
  timeBar->setPosition(665, 860);
  scene->addChild(timeBar);
  for (int i = 0; i < 4; ++i) {
    auto* button =
        ui::Scale9Sprite::createWithSpriteFrame(SpriteFrame::create(ui, Rect(100, 0, 80, 80)).get());
    button->setPosition(1331 - 60 - i * 90, 845);
    scene->addChild(button);
  }
  for (const char* text : {"Level 12", "Score 123450", "x3", "02:45"}) {
    static float x = 120;
    Label* label = Label::createWithTTF(text, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 30);
    if (!label) continue;
    label->setPosition(x, 830);
    label->enableOutline(Color4B(0, 0, 0, 255), 2);
    x += 240;
    scene->addChild(label);
  }
  return scene;
}

struct Stage {
  std::unique_ptr<XvfbDisplay> xvfb;
  std::unique_ptr<desktop::WindowHost> host;
  std::string error;
  Scene* scene = nullptr;

  Stage() {
    if (XvfbDisplay::find().empty()) {
      error = "Xvfb is not installed";
      return;
    }
    xvfb = std::make_unique<XvfbDisplay>();
    if (!xvfb->ok()) {
      error = xvfb->error();
      return;
    }
    desktop::WindowHost::Config config;
    config.hidden = true;
    host = desktop::WindowHost::open(config, error);
    if (!host) return;
    host->renderer()->setOffscreenTarget(1331, 900);
    Director* director = Director::getInstance();
    director->setFrameSize(Size(1331, 900));
    scene = boardWithHud();
    director->runWithScene(scene);
    director->mainLoop(0);
  }
  ~Stage() {
    Director::getInstance()->resetForTests();
    TextureCache::getInstance()->removeAllTextures();
    host.reset();
  }
};

Stage& stage() {
  static Stage* s = new Stage();  // kept to the end: the GL driver's threads outlive main's statics
  return *s;
}

void BM_ClassicBoardWithHudFrame(benchmark::State& state) {
  Stage& s = stage();
  if (!s.host) {
    state.SkipWithError(("no GL window: " + s.error).c_str());
    return;
  }
  Director* director = Director::getInstance();
  double cpuMs = 0, wallMs = 0;
  unsigned drawCalls = 0;
  for (auto _ : state) {
    director->mainLoop(1.0f / 60);
    const GLFrameStats& stats = s.host->renderer()->getLastFrameStats();
    cpuMs += stats.cpuMs;
    wallMs += stats.wallMs;
    drawCalls = stats.drawCalls;
  }
  // CPU: the drawing thread's own time; wall: with the software rasteriser's work waited for.
  const double frames = static_cast<double>(state.iterations());
  state.counters["draw_calls"] = drawCalls;
  state.counters["render_cpu_ms"] = cpuMs / frames;
  state.counters["render_wall_ms"] = wallMs / frames;
}
BENCHMARK(BM_ClassicBoardWithHudFrame)->Unit(benchmark::kMillisecond);

}  // namespace
