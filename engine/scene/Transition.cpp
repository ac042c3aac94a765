// Transition.cpp - the hand-over between two scenes.
#include "engine/scene/Transition.h"

#include <algorithm>
#include <limits>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Scheduler.h"

namespace engine {

// Plays one scene out and another in. initWithDuration() retains both, onEnter() starts the in
// scene and the ticks, update() adds up time until finish() asks the Director for the in scene,
// and onExit() settles who stays running. draw() shows one of the two scenes at a time, chosen by
// showIn_, and TransitionFade covers the switch with an overlay.
TransitionScene::~TransitionScene() {
  if (inScene_ != nullptr) inScene_->release();
  if (outScene_ != nullptr) outScene_->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
  if (scene == nullptr) {
    log("TransitionScene: no scene to bring in");
    return false;
  }
  if (!Scene::init()) return false;
  duration_ = std::max(0.0f, duration);
  inScene_ = scene;
  inScene_->retain();
  outScene_ = Director::getInstance()->getRunningScene();
  // Bringing in the running scene leaves no out scene; otherwise onExit() would exit the very
  // scene it hands over to.
  if (outScene_ == inScene_) outScene_ = nullptr;
  if (outScene_ != nullptr) outScene_->retain();
  return true;
}

float TransitionScene::getProgress() const {
  // Returning early for a zero duration also avoids dividing by it.
  if (finished_ || duration_ <= 0.0f) return 1.0f;
  return static_cast<float>(std::clamp(elapsed_ / duration_, 0.0, 1.0));
}

void TransitionScene::onEnter() {
  Scene::onEnter();
  eventDispatcher_->setEnabled(false);
  if (outScene_ != nullptr) outScene_->onExitTransitionDidStart();
  if (!inScene_->isRunning()) inScene_->onEnter();
  scheduleUpdate();
  onProgress(0.0f);
}

void TransitionScene::onExit() {
  Scene::onExit();
  eventDispatcher_->setEnabled(true);
  if (outScene_ != nullptr && outScene_->isRunning()) outScene_->onExit();
  // Relies on setFollowingScene() having been called: on a normal hand-over the in scene keeps
  // running and is only told that the transition is over.
  if (following_ == inScene_) {
    inScene_->onEnterTransitionDidFinish();
  } else if (inScene_->isRunning()) {
    // Replaced by another scene before it handed over: the in scene never shows.
    inScene_->onExitTransitionDidStart();
    inScene_->onExit();
    inScene_->cleanup();
  }
}

void TransitionScene::cleanup() {
  Scene::cleanup();
  if (outScene_ != nullptr) outScene_->cleanup();
}

void TransitionScene::update(float dt) {
  if (finished_) return;
  // The first tick adds no time: with a duration of 1 and steps of 0.25, the fifth tick finishes.
  if (firstTick_) {
    firstTick_ = false;
  } else {
    elapsed_ += dt;
  }
  if (elapsed_ + Scheduler::TIME_EPSILON >= duration_) {
    finish();
    return;
  }
  onProgress(getProgress());
}

void TransitionScene::finish() {
  finished_ = true;
  // Set here too, so an onProgress() override that skips the base still ends on the in scene.
  showIn_ = true;
  onProgress(1.0f);
  unscheduleUpdate();
  Director::getInstance()->replaceScene(inScene_);
}

void TransitionScene::onProgress(float progress) { showIn_ = progress >= 0.5f; }

void TransitionScene::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
  Scene* shown = showIn_ ? inScene_ : outScene_;
  if (shown != nullptr) shown->visit(renderer, nodeToWorld);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
  auto* transition = new (std::nothrow) TransitionFade();
  return initOrNull(transition, transition && transition->initWithDuration(duration, scene, color));
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
  if (!TransitionScene::initWithDuration(duration, scene)) return false;
  overlay_ = LayerColor::create(Color4B(color, 0));
  if (overlay_ == nullptr) return false;
  addChild(overlay_, std::numeric_limits<int>::max());
  return true;
}

void TransitionFade::onProgress(float progress) {
  TransitionScene::onProgress(progress);
  // Rises to 1 at the halfway point, where the base class switches scenes, then falls: progress
  // 0.25 and 0.75 both give level 0.5 and opacity 128.
  const float level = progress < 0.5f ? progress * 2.0f : (1.0f - progress) * 2.0f;
  overlay_->setOpacity(static_cast<uint8_t>(std::clamp(level, 0.0f, 1.0f) * 255.0f + 0.5f));
}

}  // namespace engine
