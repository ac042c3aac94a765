// GameManager.cpp - game configuration and the current-scene registry.
#include "manager/GameManager.h"

#include "board/BoardScene.h"
#include "engine/scene/Scene.h"
#include "ui/BaseScene.h"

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

void GameManager::callbackOnConnect() {
  if (auto* scene = dynamic_cast<BaseScene*>(getCurrentScene())) scene->removeFailedConnectionPopup();
}

void GameManager::callbackOnDisconnect() {
  if (auto* scene = dynamic_cast<BaseScene*>(getCurrentScene())) scene->showFailedConnectionPopup();
}
