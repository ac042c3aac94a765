// Director.cpp - scene switching, resolution policies and the frame loop.
#include "engine/scene/Director.h"

#include <algorithm>

#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/scene/DesignSize.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"

namespace engine {

// Owns the engine's services and advances them one frame at a time. Requests made during a frame
// are only noted: replaceScene parks a retained scene in nextScene_ and end() sets a flag, and
// mainLoop acts on both at the start of a later frame, through applyPendingScene and purge. On the
// resolution side, frame size, configured design and policy are the inputs; each change runs
// updateScale, whose scales and effective design size the visible area and the point conversion
// then read.
Director* Director::getInstance() {
  // Never destroyed: nodes may outlive static destruction order.
  static Director* director = new Director();
  return director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      renderer_(std::make_unique<HeadlessRenderer>()),
      frameSize_(kDesignWidth, kDesignHeight),
      designSize_(kDesignWidth, kDesignHeight),
      configuredDesign_(kDesignWidth, kDesignHeight) {
  updateScale();
}

void Director::setRenderer(std::unique_ptr<Renderer> renderer) {
  // The renderer is never left null, so mainLoop can draw without checking.
  renderer_ = renderer ? std::move(renderer) : std::make_unique<HeadlessRenderer>();
}

// ---- resolution ----

void Director::setFrameSize(const Size& frameSize) {
  if (frameSize.width <= 0.0f || frameSize.height <= 0.0f) {
    log("Director::setFrameSize: ignored %gx%g", frameSize.width, frameSize.height);
    return;
  }
  frameSize_ = frameSize;
  updateScale();
}

void Director::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  if (width <= 0.0f || height <= 0.0f) {
    log("Director::setDesignResolutionSize: ignored %gx%g", width, height);
    return;
  }
  configuredDesign_ = Size(width, height);
  policy_ = policy;
  updateScale();
}

void Director::updateScale() {
  // Starts over from the configured size, because the FIXED policies overwrite one side of
  // designSize_ and a later frame size must not build on that result. The setters refuse sizes of
  // zero or less, so the divisions have a positive divisor.
  designSize_ = configuredDesign_;
  scaleX_ = frameSize_.width / designSize_.width;
  scaleY_ = frameSize_.height / designSize_.height;
  switch (policy_) {
    case ResolutionPolicy::EXACT_FIT:
      break;
    case ResolutionPolicy::NO_BORDER:
      scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
      break;
    case ResolutionPolicy::SHOW_ALL:
      scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
      break;
    case ResolutionPolicy::FIXED_HEIGHT:
      scaleX_ = scaleY_;
      // A 1000 x 500 design in a 1200 x 1000 frame scales by 2 and becomes 600 units wide.
      designSize_.width = frameSize_.width / scaleX_;
      break;
    case ResolutionPolicy::FIXED_WIDTH:
      scaleY_ = scaleX_;
      designSize_.height = frameSize_.height / scaleY_;
      break;
  }
}

Size Director::getVisibleSize() const {
  if (policy_ != ResolutionPolicy::NO_BORDER) return designSize_;
  return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
}

// With NO_BORDER, a 1000 x 500 design in a 1000 x 1000 frame scales by max(1, 2) = 2, shows 500 x
// 500 units, and so starts at (250, 0).
Vec2 Director::getVisibleOrigin() const {
  if (policy_ != ResolutionPolicy::NO_BORDER) return Vec2::ZERO;
  const Size visible = getVisibleSize();
  return Vec2((designSize_.width - visible.width) / 2.0f, (designSize_.height - visible.height) / 2.0f);
}

Vec2 Director::convertFrameToWorld(const Vec2& framePoint) const {
  // The design area's corner in frame pixels (negative when cut, positive with bars).
  const float left = (frameSize_.width - designSize_.width * scaleX_) / 2.0f;
  // In that same case left is (1000 - 2000) / 2 = -500 and bottom is 0, so the frame's top-left
  // pixel (0, 0) maps to (250, 500), the top-left of the visible part.
  const float bottom = (frameSize_.height - designSize_.height * scaleY_) / 2.0f;
  const float yUp = frameSize_.height - framePoint.y;
  return Vec2((framePoint.x - left) / scaleX_, (yUp - bottom) / scaleY_);
}

// ---- scenes ----

void Director::runWithScene(Scene* scene) {
  if (runningScene_ != nullptr || nextScene_ != nullptr) {
    log("Director::runWithScene: a scene runs already; replacing it");
  }
  replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
  if (scene == nullptr) {
    log("Director::replaceScene: null scene");
    return;
  }
  // The scene is already pending and holds its one reference; a second retain would never be
  // balanced.
  if (scene == nextScene_) return;
  scene->retain();
  if (nextScene_ != nullptr) nextScene_->release();
  nextScene_ = scene;
  ended_ = false;
}

void Director::applyPendingScene() {
  if (nextScene_ == nullptr) return;
  Scene* previous = runningScene_;
  Scene* next = nextScene_;
  // Cleared before any scene callback runs, so a replaceScene made from onExit or onEnter stays
  // pending for the next frame instead of being lost.
  nextScene_ = nullptr;
  auto* leavingTransition = dynamic_cast<TransitionScene*>(previous);
  const bool nextIsTransition = dynamic_cast<TransitionScene*>(next) != nullptr;

  // The transition learns what follows before its own exit callbacks run below.
  if (leavingTransition != nullptr) leavingTransition->setFollowingScene(next);
  // A transition keeps the scene it leaves on stage until it ends itself.
  if (previous != nullptr && !nextIsTransition) {
    previous->onExitTransitionDidStart();
    previous->onExit();
    previous->cleanup();
  }
  runningScene_ = next;  // reference moves from nextScene_
  // The scene a transition brings in entered already.
  const bool enteredAlready = leavingTransition != nullptr && leavingTransition->getInScene() == next;
  if (!enteredAlready) {
    next->onEnter();
    if (!nextIsTransition) next->onEnterTransitionDidFinish();
  }
  // Released last, after the new scene has entered. This also happens when a transition keeps the
  // old scene on stage, so from here that scene lives by references other than the director's.
  if (previous != nullptr) previous->release();
}

void Director::end() { endPending_ = true; }

void Director::purge() {
  endPending_ = false;
  if (nextScene_ != nullptr) {
    nextScene_->release();
    nextScene_ = nullptr;
  }
  if (runningScene_ != nullptr) {
    Scene* scene = runningScene_;
    // Cleared first, so the exit callbacks already see no running scene.
    runningScene_ = nullptr;
    if (scene->isRunning()) {
      scene->onExitTransitionDidStart();
      scene->onExit();
    }
    scene->cleanup();
    scene->release();
  }
  scheduler_->unscheduleAll();
  actionManager_->removeAllActions();
  eventDispatcher_->removeAllEventListeners();
  eventDispatcher_->setEnabled(true);
  // Drained after the exits and removals, so objects they autoreleased go as well.
  AutoreleasePool::getInstance().clear();
  ended_ = true;
}

// ---- time ----

void Director::setAnimationInterval(double seconds) {
  if (seconds <= 0.0) {
    log("Director::setAnimationInterval: ignored %g", seconds);
    return;
  }
  animationInterval_ = seconds;
}

void Director::pause() { paused_ = true; }

void Director::resume() { paused_ = false; }

void Director::mainLoop() { mainLoop(static_cast<float>(animationInterval_)); }

void Director::startAnimation() {
  // Only a real restart zeroes the next delta; calling this while already animating costs no time.
  if (!animating_) nextDeltaZero_ = true;
  animating_ = true;
}

void Director::mainLoop(float dt) {
  // Checked ahead of animating_, so a requested end is carried out even while the animation is
  // stopped.
  if (endPending_) {
    purge();
    return;
  }
  if (!animating_) return;
  if (nextDeltaZero_) {
    nextDeltaZero_ = false;
    dt = 0.0f;
  }
  // A negative delta counts as zero, which keeps totalTime_ from running backwards.
  if (dt < 0.0f) dt = 0.0f;
  deltaTime_ = dt;
  ++totalFrames_;
  totalTime_ += dt;

  applyPendingScene();
  scheduler_->runFunctionsFromGameThreadQueue();
  // Pausing holds back only these two: frames and total time still count, scenes still switch,
  // queued functions run and the scene is drawn.
  if (!paused_) {
    scheduler_->update(dt);
    actionManager_->update(dt);
  }
  renderer_->render(runningScene_);
  AutoreleasePool::getInstance().clear();
}

void Director::resetForTests() {
  purge();
  // purge leaves the queued functions alone, so they are dropped here, before they could run in
  // the next test's first frame.
  scheduler_->discardGameThreadQueue();
  AutoreleasePool::getInstance().clear();
  ended_ = false;
  paused_ = false;
  animating_ = true;
  nextDeltaZero_ = false;
  totalFrames_ = 0;
  totalTime_ = 0.0;
  deltaTime_ = 0.0f;
  animationInterval_ = 1.0 / 60.0;
  frameSize_ = Size(kDesignWidth, kDesignHeight);
  configuredDesign_ = Size(kDesignWidth, kDesignHeight);
  policy_ = ResolutionPolicy::NO_BORDER;
  renderer_ = std::make_unique<HeadlessRenderer>();
  // Must follow the resets of frame size, design and policy, from which it derives the scales.
  updateScale();
}

}  // namespace engine
