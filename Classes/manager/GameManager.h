// GameManager.h - state of the whole game; here, the registry of the scene that runs now.
#pragma once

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
  // The registered scene, or null before the first registration. Callers test its type.
  engine::Scene* getCurrentScene() const { return currentScene; }

 protected:
  friend class BaseSingleton<GameManager>;
  GameManager();

 private:
  engine::Scene* currentScene = nullptr;
};
