// Director.h - the one director: scenes, the design resolution, and the frame loop.
//
// One frame, mainLoop(dt), runs in this order:
//   1. a pending scene replacement takes effect (the old scene exits and is cleaned up, the new
//      one enters); a replacement asked for during a frame therefore shows from the next frame,
//      and a new scene's set-up still sees the old running scene;
//   2. the game-thread queue (performFunctionInGameThread), in arrival order;
//   3. the scheduler: per-frame updates, then keyed interval callbacks (skipped while paused);
//   4. the actions (skipped while paused);
//   5. drawing of the running scene through the renderer;
//   6. the autorelease pool is drained.
// A pending end() is carried out instead of all of this at the start of the next frame; while the
// animation is stopped a frame does nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/Geometry.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

enum class ResolutionPolicy {
  EXACT_FIT,     // stretched, the whole design area visible
  NO_BORDER,     // uniform scale filling the frame; the overflowing side is cut (centred)
  SHOW_ALL,      // uniform scale showing the whole design area, with bars
  FIXED_HEIGHT,  // design height kept, width follows the frame
  FIXED_WIDTH,   // design width kept, height follows the frame
};

class Director {
 public:
  static Director* getInstance();

  Scheduler* getScheduler() const { return scheduler_.get(); }
  ActionManager* getActionManager() const { return actionManager_.get(); }
  EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }
  Renderer* getRenderer() const { return renderer_.get(); }
  // Null puts the headless renderer back.
  void setRenderer(std::unique_ptr<Renderer> renderer);

  // ---- resolution ----
  // The window (or screen) size in pixels.
  void setFrameSize(const Size& frameSize);
  const Size& getFrameSize() const { return frameSize_; }
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  const Size& getDesignResolutionSize() const { return designSize_; }
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  // The design area (what scenes and layers fill).
  const Size& getWinSize() const { return designSize_; }
  // The part of the design area the frame shows, and its lower-left corner in design coordinates.
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  // Frame pixels per design unit.
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }
  // A frame point (pixels, origin top-left, y down) to design coordinates.
  Vec2 convertFrameToWorld(const Vec2& framePoint) const;

  // ---- scenes ----
  // Both take effect at the start of the next frame. The director retains the scene.
  void runWithScene(Scene* scene);
  void replaceScene(Scene* scene);
  Scene* getRunningScene() const { return runningScene_; }
  Scene* getNextScene() const { return nextScene_; }
  // Ends the run at the start of the next frame: the scene exits, every callback, action and
  // listener is dropped. isEnded() is true afterwards.
  void end();
  bool isEnded() const { return ended_; }

  // ---- time ----
  void setAnimationInterval(double seconds);
  double getAnimationInterval() const { return animationInterval_; }
  float getDeltaTime() const { return deltaTime_; }
  uint64_t getTotalFrames() const { return totalFrames_; }
  double getTotalTime() const { return totalTime_; }
  void pause();
  void resume();
  bool isPaused() const { return paused_; }
  // The application in the background: mainLoop does nothing at all until startAnimation, and the
  // first frame after it counts 0 s (time away is read from the Clock, not made up by the loop).
  void stopAnimation() { animating_ = false; }
  void startAnimation();
  bool isAnimating() const { return animating_; }

  void mainLoop(float dt);
  // One frame of the set animation interval.
  void mainLoop();

  // Tests: drops scenes, callbacks, actions, listeners and queued functions, drains the pool and
  // puts the defaults back (the design size of DesignSize.h, no-border on a frame of the same size).
  void resetForTests();

 private:
  Director();
  void applyPendingScene();
  void purge();
  void updateScale();

  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<ActionManager> actionManager_;
  std::unique_ptr<EventDispatcher> eventDispatcher_;
  std::unique_ptr<Renderer> renderer_;

  Size frameSize_;
  Size designSize_;        // in effect (FIXED_* policies derive one side from the frame)
  Size configuredDesign_;  // as set
  ResolutionPolicy policy_ = ResolutionPolicy::NO_BORDER;
  float scaleX_ = 1.0f, scaleY_ = 1.0f;

  Scene* runningScene_ = nullptr;
  Scene* nextScene_ = nullptr;
  bool endPending_ = false;
  bool ended_ = false;

  double animationInterval_ = 1.0 / 60.0;
  float deltaTime_ = 0.0f;
  uint64_t totalFrames_ = 0;
  double totalTime_ = 0.0;
  bool paused_ = false;
  bool animating_ = true;
  bool nextDeltaZero_ = false;
};

}  // namespace engine
