// GameManager.cpp - game configuration and the current-scene registry.
#include "manager/GameManager.h"

#include "board/BoardScene.h"
#include "engine/scene/Scene.h"

GameManager::GameManager() {
  // Boards report to the registered scene when it is one of the game scenes.
  setBoardSceneLookup([]() -> BoardScene* {
    GameManager* manager = GameManager::getExistingInstance();
    if (manager == nullptr) return nullptr;
    return dynamic_cast<BoardScene*>(manager->getCurrentScene());
  });
}

void GameManager::setCurrentScene(engine::Scene* scene) {
  if (scene == nullptr) return;
  currentScene = engine::WeakRef<engine::Scene>(scene);
}
