// StartupFixture.cpp - the process-wide local server and the per-test set-up of the start-up tests.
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

std::unique_ptr<localserver::LocalServer> gServer;
std::filesystem::path gServerDir;
std::unique_ptr<services::database::Database> gHelper;

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "startup-server-XXXXXX").string();
    gServerDir = mkdtemp(tmpl.data());
    localserver::Options options;
    options.port = 0;
    options.dataDir = gServerDir;
    gServer = std::make_unique<localserver::LocalServer>(options);
    ASSERT_TRUE(gServer->start());
    // The game's client follows the app's database URL; the host setting is left to the REST read.
    services::AppOptions app;
    app.database_url = gServer->url();
    ASSERT_NE(services::App::Create(app), nullptr);
    gHelper = services::database::Database::Connect(gServer->url());
  }
  void TearDown() override {
    gHelper.reset();
    gServer->stop();
    std::error_code ignored;
    std::filesystem::remove_all(gServerDir, ignored);
  }
};

const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

void flatten(const std::string& prefix, const services::Variant& value,
             std::map<std::string, services::Variant>& out) {
  if (!value.is_map()) {
    out[prefix] = value;
    return;
  }
  for (const auto& [key, child] : value.map()) flatten(prefix + "/" + key, child, out);
}

std::vector<std::function<void()>>& releasers() {
  static std::vector<std::function<void()>> list;
  return list;
}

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
  list.swap(releasers());
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
}

localserver::LocalServer& server() { return *gServer; }
services::database::Database& helperClient() { return *gHelper; }

void flushGameDatabase() {
  services::database::Database* client =
      services::database::Database::GetInstance(services::App::GetInstance());
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(client->GetReference("flush").SetValue(services::Variant(1)).Wait(10s));
}

std::map<std::string, services::Variant> leavesUnder(const std::string& node) {
  std::map<std::string, services::Variant> leaves;
  const services::Variant tree = gServer->tree();
  if (!tree.is_map()) return leaves;
  const auto it = tree.map().find(node);
  if (it != tree.map().end()) flatten(node, it->second, leaves);
  return leaves;
}

void clearTree() {
  for (const char* node : {"users", "tracking", "chatRoom1", "versionAchiement"}) {
    ASSERT_TRUE(gHelper->GetReference(node).RemoveValue().Wait(10s));
  }
}

void putTree(const std::string& path, const services::Variant& value) {
  ASSERT_TRUE(gHelper->GetReference(path.c_str()).SetValue(value).Wait(10s));
}

std::string pngBytes(int width, int height) {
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
  std::string tmpl = (std::filesystem::temp_directory_path() / "startup-XXXXXX").string();
  root = mkdtemp(tmpl.data());
  writable = root / "writable";
  packaged = root / "packaged";
  std::filesystem::create_directories(writable);
  std::filesystem::create_directories(packaged);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  savedSearchPaths = files->getSearchPaths();
  savedWritable = files->getWritablePath();
  files->setSearchPaths({packaged.string()});
  files->setWritablePath(writable.string());

  engine::settings().databaseHost = scripted.url();
  engine::settings().pictureHost = scripted.url();
  resetManagers();
  clearTree();
}

void StartupTest::TearDown() {
  flushGameDatabase();
  releaseManagers();
  engine::Director::getInstance()->resetForTests();
  engine::resetSettings();
  engine::Clock::useSystem();
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setSearchPaths(savedSearchPaths);
  files->setWritablePath(savedWritable);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

void StartupTest::step(double seconds) {
  engine::Director* director = engine::Director::getInstance();
  const int frames = static_cast<int>(seconds / kFrame + 0.5);
  for (int i = 0; i < frames; ++i) director->mainLoop(kFrame);
}

bool StartupTest::runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  engine::Director* director = engine::Director::getInstance();
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    director->mainLoop(kFrame);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

void StartupTest::settleDatabase() {
  flushGameDatabase();
  engine::Director::getInstance()->getScheduler()->runFunctionsFromGameThreadQueue();
}

void StartupTest::writePackaged(const std::string& relative, const std::string& json) {
  rapidjson::Document doc;
  doc.Parse(json.c_str());
  ASSERT_FALSE(doc.HasParseError()) << json;
  const std::filesystem::path path = packaged / relative;
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(JsonManager::getInstance()->writeJsonToFile(doc, path.string()));
}

void StartupTest::writeWritable(const std::string& relative, const std::string& json) {
  rapidjson::Document doc;
  doc.Parse(json.c_str());
  ASSERT_FALSE(doc.HasParseError()) << json;
  const std::filesystem::path path = writable / relative;
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(JsonManager::getInstance()->writeJsonToFile(doc, path.string()));
}

}  // namespace startup_test
