// GameManager.h - state of the whole game; here, the registry of the scene that runs now.
#pragma once

#include "engine/base/Ref.h"
#include "manager/BaseSingleton.h"

namespace engine {
class Scene;
}

class GameManager : public BaseSingleton<GameManager> {
 public:
  ~GameManager() override = default;

  // Registers the scene that runs now or is about to run; null is ignored and keeps the old one.
  // The scene graph owns the scene: the registry neither retains nor releases it.
  void setCurrentScene(engine::Scene* scene);
  // The registered scene, or null before the first registration and once that scene is gone
  // (a scene that does not register may have replaced it). Callers test its type.
  engine::Scene* getCurrentScene() const { return currentScene.get(); }

  // The Java part's network reports, on the game thread: the registered scene, when it is a
  // BaseScene, hides (connected) or shows (lost) its failed-connection popup.
  virtual void callbackOnConnect();
  virtual void callbackOnDisconnect();

 protected:
  friend class BaseSingleton<GameManager>;
  GameManager();

 private:
  // Weak: a freed scene reads as null instead of a dangling pointer.
  engine::WeakRef<engine::Scene> currentScene;
};
