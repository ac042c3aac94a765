// SceneDriver.cpp - touches, frames and reads on the running scene for the tests.
#include "support/SceneDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Text.h"

namespace testsupport {

namespace {
engine::Director* director() { return engine::Director::getInstance(); }
}  // namespace

engine::Node* SceneDriver::find(const std::string& name) {
  engine::Scene* scene = director()->getRunningScene();
  if (scene == nullptr) return nullptr;
  // The scene is compared separately and first, so its own name finds the scene itself even if a
  // node below shares that name.
  if (scene->getName() == name) return scene;
  return scene->getDescendantByName(name);
}

bool SceneDriver::touch(engine::EventDispatcher::TouchPhase phase, const engine::Vec2& worldPoint) {
  return director()->getEventDispatcher()->dispatchTouch(phase, worldPoint);
}

bool SceneDriver::tapAt(const engine::Vec2& worldPoint) {
  return director()->getEventDispatcher()->tap(worldPoint);
}

bool SceneDriver::tap(const std::string& name) {
  const engine::Node* node = find(name);
  if (node == nullptr) {
    ADD_FAILURE() << "no node named \"" << name << "\" in the running scene";
    return false;
  }
  // False from here means that no listener took the tap, as with a button under a hidden panel.
  // Unlike a missing name, that records no test failure, so a test can expect it.
  return tapAt(engine::EventDispatcher::worldCenterOf(node));
}

void SceneDriver::pressBack() {
  engine::EventDispatcher* dispatcher = director()->getEventDispatcher();
  dispatcher->dispatchKey(engine::KeyCode::KEY_BACK, true);
  // The release follows at once, with no frame between the two events.
  dispatcher->dispatchKey(engine::KeyCode::KEY_BACK, false);
}

void SceneDriver::step(double seconds) {
  // Rounds to the nearest frame: 0.5 s gives 30 frames, and less than half a frame gives none. A
  // negative time also runs nothing.
  for (long frames = std::lround(seconds / kFrameSeconds); frames > 0; --frames)
    director()->mainLoop(kFrameSeconds);
}

bool SceneDriver::stepUntil(const std::function<bool()>& done, double gameSeconds) {
  for (long frames = std::lround(gameSeconds / kFrameSeconds); frames > 0; --frames) {
    director()->mainLoop(kFrameSeconds);
    // Tested only after a frame, so at least one runs even if the condition already held. When the
    // time rounds to zero frames, `done` is not called and the result is false.
    if (done()) return true;
  }
  return false;
}

bool SceneDriver::runUntil(const std::function<bool()>& done, double realTimeLimit) {
  // Adding a duration<double> keeps fractions of a second, so a limit of 0.2 is not cut to zero.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeLimit);
  // Tested before each frame, and once per pass, so a predicate may count its calls: one that
  // holds on its third call returns true after two frames.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    director()->mainLoop(kFrameSeconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::string SceneDriver::textOf(const std::string& name) {
  engine::Node* node = find(name);
  // dynamic_cast of a null pointer gives null, so a missing node falls through all four casts to
  // the empty string, as does a node of another kind. A test that must tell the two apart should
  // use find.
  if (auto* label = dynamic_cast<engine::Label*>(node)) return label->getString();
  if (auto* text = dynamic_cast<engine::ui::Text*>(node)) return text->getString();
  if (auto* button = dynamic_cast<engine::ui::Button*>(node)) return button->getTitleText();
  if (auto* edit = dynamic_cast<engine::ui::EditBox*>(node)) return edit->getText();
  return "";
}

bool SceneDriver::shown(const std::string& name) {
  const engine::Node* node = find(name);
  return node != nullptr && node->isVisibleOnScreen();
}

}  // namespace testsupport
