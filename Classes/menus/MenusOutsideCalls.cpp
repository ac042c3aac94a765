// MenusOutsideCalls.cpp - stand-ins for the parts the start-up scenes call but do not own.
#include "menus/MenusOutsideCalls.h"

namespace MenusOutsideCalls {
namespace {
SceneFactory& mainMenuFactory() {
  static SceneFactory factory;
  return factory;
}
}  // namespace

Record& record() {
  static Record current;
  return current;
}

void getVersionAchiement(engine::Node* /*scene*/) { ++record().achievementVersionChecks; }

void createNewUser(const std::string& id) { record().newUsers.push_back(id); }

void getUserInfoFromServer(const std::string& id) { record().firstRunReads.push_back(id); }

void requestUserData(const std::string& id, engine::Node* /*scene*/) { record().recordReads.push_back(id); }

void registerListeners() { ++record().listenerRegistrations; }

void downloadAvatarsForLeaderboards() { ++record().avatarDownloads; }

void setMainMenuFactory(SceneFactory factory) { mainMenuFactory() = std::move(factory); }

engine::Scene* createMainMenuScene() {
  ++record().mainMenus;
  return mainMenuFactory() ? mainMenuFactory()() : nullptr;
}

}  // namespace MenusOutsideCalls
