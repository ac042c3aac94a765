// MenusOutsideCalls.h - the start-up scenes' calls into parts of the game built elsewhere: the
// profile's server reads and listeners, the leaderboard pictures and the scene that follows the
// loading. One place for them, each counted, so the scene tests can see what was asked.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace MenusOutsideCalls {

// The profile's server reads at start-up: the achievement-definition version check, a new record,
// the first run's REST read (which stores the id when it answers) and the record read.
void getVersionAchiement(engine::Node* scene);
void createNewUser(const std::string& id);
void getUserInfoFromServer(const std::string& id);
void requestUserData(const std::string& id, engine::Node* scene);

// The profile's online-key and chat listeners.
void registerListeners();
// The leaderboard players' pictures, queued.
void downloadAvatarsForLeaderboards();

// What follows the loading: MainMenuScene::createScene unless a test sets another factory; a null
// scene keeps the running one.
using SceneFactory = std::function<engine::Scene*()>;
void setMainMenuFactory(SceneFactory factory);
engine::Scene* createMainMenuScene();

// What the stand-ins have been asked, for tests.
struct Record {
  int achievementVersionChecks = 0;
  std::vector<std::string> newUsers;
  std::vector<std::string> firstRunReads;
  std::vector<std::string> recordReads;
  int listenerRegistrations = 0;
  int avatarDownloads = 0;
  int mainMenus = 0;
};
Record& record();

}  // namespace MenusOutsideCalls
