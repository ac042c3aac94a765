// MenusOutsideCalls.cpp - the start-up scenes' calls into the profile store, the game manager and
// the main menu, each also counted for tests.
#include "menus/MenusOutsideCalls.h"

#include "manager/GameManager.h"
#include "manager/UserManager.h"
#include "menus/MainMenuScene.h"

namespace MenusOutsideCalls {
namespace {
// Passes start-up requests on to UserManager, GameManager and the main menu, noting each in one
// shared Record before the real call is made. The record and the scene factory are function-local
// statics, built on first use and kept until the program ends. Nothing here clears the record, so
// its counts and id lists grow across scenes unless a caller resets them through record().
SceneFactory& mainMenuFactory() {
  static SceneFactory factory;
  return factory;
}
}  // namespace

Record& record() {
  static Record current;
  return current;
}

void getVersionAchiement(engine::Node* scene) {
  ++record().achievementVersionChecks;
  UserManager::getInstance()->getVersionAchiement(scene);
}

void createNewUser(const std::string& id) {
  record().newUsers.push_back(id);
  UserManager::getInstance()->createNewUser(id, false);
}

void getUserInfoFromServer(const std::string& id) {
  record().firstRunReads.push_back(id);
  UserManager::getInstance()->getUserInfoFromServer(id);
}

void requestUserData(const std::string& id, engine::Node* scene) {
  record().recordReads.push_back(id);
  UserManager::getInstance()->requestUserData(id, scene);
}

void registerListeners() {
  ++record().listenerRegistrations;
  UserManager::getInstance()->registerListenerKey();
  UserManager::getInstance()->registerListenerChat();
}

void downloadAvatarsForLeaderboards() {
  ++record().avatarDownloads;
  GameManager::getInstance()->downloadAvatarsForLeaderboards();
}

void setMainMenuFactory(SceneFactory factory) { mainMenuFactory() = std::move(factory); }

// An empty std::function tests false, so the real menu is built until a factory is set, and
// setting an empty one brings it back.
engine::Scene* createMainMenuScene() {
  ++record().mainMenus;
  if (mainMenuFactory()) return mainMenuFactory()();
  return MainMenuScene::createScene();
}

}  // namespace MenusOutsideCalls
