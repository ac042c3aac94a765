// menu_bench.cpp - the main menu headless under a chat flood: the frame in which 1,000 chat messages
// arrive, the switch from that menu to another scene (every node's exit and cleanup), and the
// scheduler's pause and resume per node as a scene grows.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "GameScreens.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "manager/ChatManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The build's packaged profile, texts and sheets, a player with a name (no first-run popup).
void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  benchscreens::readPackagedData((std::filesystem::temp_directory_path() / "voq-menu-bench").string());
  UserManager::getInstance()->setUserName("Bench", UserManager::SAVE_LOCAL);
}

// A fresh menu on stage.
MainMenuScene* freshMenu() {
  engine::Director* director = engine::Director::getInstance();
  director->resetForTests();
  engine::seedRandom(7);
  ChatManager::getInstance()->init();
  MainMenuScene* menu = MainMenuScene::createScene();
  director->runWithScene(menu);
  director->mainLoop(kFrame);
  return menu;
}

// `messages` chat messages arriving together, as the room's listener hands them over in one frame.
void flood(int messages) {
  for (int i = 1; i <= messages; ++i) {
    const std::string n = std::to_string(i);
    ChatManager::getInstance()->addNewMessage(
        ChatInfor{"Player " + n, Avatar{false, 1 + i % 4}, "Xin chào, tin nhắn số " + n, "k" + n, ""});
  }
}

// The frame in which the flood arrives: every message handed to the panel, then the frame itself.
void BM_MenuChatFloodFrame(benchmark::State& state) {
  prepare();
  engine::Director* director = engine::Director::getInstance();
  for (auto _ : state) {
    state.PauseTiming();
    freshMenu();
    state.ResumeTiming();
    flood(static_cast<int>(state.range(0)));
    director->mainLoop(kFrame);
  }
}
BENCHMARK(BM_MenuChatFloodFrame)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The frame that swaps the flooded menu for an empty scene: the menu's exit, cleanup and release.
void BM_MenuLeaveAfterChatFlood(benchmark::State& state) {
  prepare();
  engine::Director* director = engine::Director::getInstance();
  for (auto _ : state) {
    state.PauseTiming();
    freshMenu();
    flood(static_cast<int>(state.range(0)));
    director->mainLoop(kFrame);
    engine::Scene* next = engine::Scene::create();
    state.ResumeTiming();
    director->replaceScene(next);
    director->mainLoop(kFrame);
  }
}
BENCHMARK(BM_MenuLeaveAfterChatFlood)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The scheduler alone: every node of a large scene pauses and resumes once, as a scene's exit and
// entry do; the time per node stays flat as the scene grows.
void BM_SchedulerPauseResumePerNode(benchmark::State& state) {
  engine::Director* director = engine::Director::getInstance();
  director->resetForTests();
  const int nodes = static_cast<int>(state.range(0));
  engine::Scene* scene = engine::Scene::create();
  for (int i = 0; i < nodes; ++i) {
    engine::Node* node = engine::Node::create();
    node->schedule([](float) {}, 1.0f, "tick");
    scene->addChild(node);
  }
  director->runWithScene(scene);
  director->mainLoop(kFrame);
  for (auto _ : state) {
    for (engine::Node* node : scene->getChildren()) node->pause();
    for (engine::Node* node : scene->getChildren()) node->resume();
  }
  state.SetItemsProcessed(state.iterations() * nodes);
  state.SetComplexityN(nodes);
}
BENCHMARK(BM_SchedulerPauseResumePerNode)->RangeMultiplier(4)->Range(256, 16384)->Complexity();

}  // namespace
