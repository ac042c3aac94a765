// Transition.h - scene transitions. A transition is the running scene while it plays: the scene
// it leaves stays on stage, the scene it brings in enters at its start, and input is off until it
// has handed over (at the start of the frame after it ends).
#pragma once

#include "engine/scene/Scene.h"

namespace engine {

class LayerColor;

class TransitionScene : public Scene {
 public:
  Scene* getInScene() const { return inScene_; }
  Scene* getOutScene() const { return outScene_; }
  float getDuration() const { return duration_; }
  // 0 at the start, 1 when done.
  float getProgress() const;

  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  void update(float dt) override;
  void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  // The Director tells the transition which scene follows it before it exits.
  void setFollowingScene(Scene* scene) { following_ = scene; }

 protected:
  TransitionScene() = default;
  ~TransitionScene() override;
  bool initWithDuration(float duration, Scene* scene);
  // Called every frame with the progress; subclasses animate here.
  virtual void onProgress(float progress);
  // Hands over to the in scene.
  void finish();

  Scene* inScene_ = nullptr;
  Scene* outScene_ = nullptr;
  Scene* following_ = nullptr;
  float duration_ = 0.0f;
  double elapsed_ = 0.0;
  bool firstTick_ = true;
  bool finished_ = false;
  bool showIn_ = false;
};

// Fades to a colour over the first half, then from it to the new scene over the second.
class TransitionFade : public TransitionScene {
 public:
  static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
  LayerColor* getOverlay() const { return overlay_; }

 protected:
  TransitionFade() = default;
  bool initWithDuration(float duration, Scene* scene, const Color3B& color);
  void onProgress(float progress) override;

  LayerColor* overlay_ = nullptr;
};

}  // namespace engine
