// EngineFixture.h - a fresh Director per test, fixed 1/60 s frames, and a few probe nodes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace enginetest {

constexpr float kFrame = 1.0f / 60.0f;

class EngineCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Director::getInstance()->resetForTests(); }
  void TearDown() override { engine::Director::getInstance()->resetForTests(); }

  // Outlives TearDown, so nodes freed there can still write to it.
  std::vector<std::string> journal_;

  static engine::Director* director() { return engine::Director::getInstance(); }
  static void step(int frames = 1, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) director()->mainLoop(dt);
  }
  // A scene that is running after one frame.
  static engine::Scene* runScene() {
    engine::Scene* scene = engine::Scene::create();
    director()->runWithScene(scene);
    step();
    return scene;
  }
};

// A node that records its life-cycle calls and runs a hook from its update.
class ProbeNode : public engine::Node {
 public:
  ENGINE_CREATE_FUNC(ProbeNode)
  std::vector<std::string>* journal = nullptr;
  std::function<void(ProbeNode*, float)> onUpdate;

  void onEnter() override {
    note("enter");
    Node::onEnter();
  }
  void onExit() override {
    note("exit");
    Node::onExit();
  }
  void cleanup() override {
    note("cleanup");
    Node::cleanup();
  }
  void update(float dt) override {
    if (onUpdate) onUpdate(this, dt);
  }
  void note(const std::string& what) {
    if (journal) journal->push_back(getName() + ":" + what);
  }
  ~ProbeNode() override { note("freed"); }
};

}  // namespace enginetest
