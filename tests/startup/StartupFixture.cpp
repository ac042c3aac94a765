// StartupFixture.cpp - the per-test set-up of the start-up tests over the process's local server.
#include "StartupFixture.h"

#include <rapidjson/document.h>
#include <stdlib.h>

#include <fstream>
#include <thread>

#include "engine/platform/Clock.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/Image.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "manager/AchievementManager.h"
#include "manager/AdsManager.h"
#include "manager/ChatManager.h"
#include "manager/GameManager.h"
#include "manager/JsonManager.h"
#include "manager/LeaderboardManager.h"
#include "manager/UserManager.h"
#include "services/app/App.h"

namespace startup_test {
namespace {

using namespace std::chrono_literals;

// Holds one release callback per manager scope, in the order the scopes were first opened.
std::vector<std::function<void()>>& releasers() {
  static std::vector<std::function<void()>> list;
  return list;
}

// The order matters for release: AdsManager is opened last and so goes first, GameManager last.
// Calling this again while the scopes are open renews the instances in place and registers no
// second callback.
void resetManagers() {
  freshManager<GameManager>();
  freshManager<AchievementManager>();
  freshManager<LeaderboardManager>();
  freshManager<UserManager>();
  freshManager<ChatManager>();
  freshManager<AdsManager>();
}

}  // namespace

void onManagerScopeOpened(std::function<void()> release) { releasers().push_back(std::move(release)); }

void releaseManagers() {
  std::vector<std::function<void()>> list;
  // Emptying the shared list before running the callbacks makes a repeated call harmless and lets
  // the next freshManager register itself again.
  list.swap(releasers());
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
}

void clearTree() { servertest::removeNodes({"users", "tracking", "chatRoom1", "versionAchiement"}); }

std::string pngBytes(int width, int height) {
  // Four bytes per pixel, so a 2 by 3 picture takes 24 bytes. Alpha is 200 as well, so the picture
  // is slightly transparent. The cast comes first so that the product is computed in size_t rather
  // than int.
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 200);
  engine::Image image;
  image.initWithRawData(rgba.data(), width, height);
  const std::string path = (std::filesystem::temp_directory_path() / "startup-picture.png").string();
  image.saveToFile(path, true);
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void StartupTest::SetUp() {
  engine::Director::getInstance()->resetForTests();
  engine::Clock::setManual(kStartWallTime, 0.0);
  // mkdtemp overwrites the trailing X's in place, so it needs this writable string and not a
  // literal.
  std::string tmpl = (std::filesystem::temp_directory_path() / "startup-XXXXXX").string();
  root = mkdtemp(tmpl.data());
  writable = root / "writable";
  packaged = root / "packaged";
  std::filesystem::create_directories(writable);
  std::filesystem::create_directories(packaged);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  // Saved before the test's own folders replace them, because FileUtils is shared by the process
  // and TearDown puts these back.
  savedSearchPaths = files->getSearchPaths();
  savedWritable = files->getWritablePath();
  files->setSearchPaths({packaged.string()});
  files->setWritablePath(writable.string());

  // The hosts are set before the managers are replaced, so a manager made afterwards finds the
  // scripted server's address in the settings.
  engine::settings().databaseHost = scripted.url();
  engine::settings().pictureHost = scripted.url();
  resetManagers();
  // Goes through removeNodes, which first waits for writes the game's client still has queued, so
  // a late write of the previous test can't refill the tree.
  clearTree();
}

void StartupTest::TearDown() {
  // Comes first so that pending database completions run while the managers they may refer to
  // still exist.
  flushGameDatabase();
  releaseManagers();
  engine::Director::getInstance()->resetForTests();
  engine::resetSettings();
  engine::Clock::useSystem();
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setSearchPaths(savedSearchPaths);
  files->setWritablePath(savedWritable);
  // With an error_code, remove_all reports a failed clean-up here instead of throwing out of
  // TearDown.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

void StartupTest::step(double seconds) {
  engine::Director* director = engine::Director::getInstance();
  // Adding 0.5 before the cast rounds to the nearest frame: 0.03 s is 1.8 frames and gives 2,
  // while 0.005 s is 0.3 and gives none.
  const int frames = static_cast<int>(seconds / kFrame + 0.5);
  for (int i = 0; i < frames; ++i) director->mainLoop(kFrame);
}

bool StartupTest::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  // The limit is measured on the steady clock, since the engine's clock is set to manual in SetUp.
  const auto end = std::chrono::steady_clock::now() + limit;
  engine::Director* director = engine::Director::getInstance();
  // The condition is tested before each frame, so one that already holds runs no frame at all.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    director->mainLoop(kFrame);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

void StartupTest::settleDatabase() {
  // The flush has to come first: it waits for the completions on the callback thread, and only
  // then is the work they passed to the game thread in the queue that the next line runs. No frame
  // is stepped.
  flushGameDatabase();
  engine::Director::getInstance()->getScheduler()->runFunctionsFromGameThreadQueue();
}

void StartupTest::writePackaged(const std::string& relative, const std::string& json) {
  rapidjson::Document doc;
  doc.Parse(json.c_str());
  // A fatal assertion leaves only this helper; the calling test carries on, with the failure
  // recorded and no file written.
  ASSERT_FALSE(doc.HasParseError()) << json;
  const std::filesystem::path path = packaged / relative;
  // `relative` may name subfolders, which are made here because the fixture creates only the top
  // folder.
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(JsonManager::getInstance()->writeJsonToFile(doc, path.string()));
}

// Works as writePackaged does, but under the folder set as the engine's writable path, where the
// game's own saved files go.
void StartupTest::writeWritable(const std::string& relative, const std::string& json) {
  rapidjson::Document doc;
  doc.Parse(json.c_str());
  ASSERT_FALSE(doc.HasParseError()) << json;
  const std::filesystem::path path = writable / relative;
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(JsonManager::getInstance()->writeJsonToFile(doc, path.string()));
}

}  // namespace startup_test
