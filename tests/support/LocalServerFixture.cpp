// LocalServerFixture.cpp - the process's local server and the second client that reads and writes it.
#include "support/LocalServerFixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/platform/Settings.h"
#include "services/app/App.h"
#include "services/app/SdkThread.h"
#include "services/database/Database.h"

namespace servertest {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<localserver::LocalServer> gServer;
std::filesystem::path gDataDir;
std::unique_ptr<services::database::Database> gHelper;

void start() {
  if (gServer) return;
  std::string tmpl = (std::filesystem::temp_directory_path() / "voq-server-XXXXXX").string();
  gDataDir = mkdtemp(tmpl.data());
  localserver::Options options;
  options.port = 0;
  options.dataDir = gDataDir;
  gServer = std::make_unique<localserver::LocalServer>(options);
  if (!gServer->start()) {
    ADD_FAILURE() << "local server: " << gServer->startError();
    return;
  }
  gHelper = services::database::Database::Connect(gServer->url());
}

class ServerEnvironment : public ::testing::Environment {
 public:
  // Started before the first test, so a database client made by the game's start-up finds it.
  void SetUp() override { useAsGameDatabase(); }
  void TearDown() override {
    flushGameDatabase();
    gHelper.reset();
    if (gServer) gServer->stop();
    gServer.reset();
    std::error_code ignored;
    std::filesystem::remove_all(gDataDir, ignored);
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

}  // namespace

localserver::LocalServer& server() {
  start();
  return *gServer;
}

std::string dataDir() {
  start();
  return gDataDir.string();
}

void useAsGameDatabase() {
  engine::settings().databaseHost = server().url();
  if (services::App::GetInstance() != nullptr) return;
  services::AppOptions app;
  app.database_url = server().url();
  services::App::Create(app);
}

services::database::Database& secondClient() {
  start();
  return *gHelper;
}

void removeNodes(std::initializer_list<const char*> nodes) {
  start();
  flushGameDatabase();
  for (const char* node : nodes) ASSERT_TRUE(gHelper->GetReference(node).RemoveValue().Wait(10s)) << node;
}

void putTree(const std::string& path, const services::Variant& value) {
  start();
  ASSERT_TRUE(gHelper->GetReference(path.c_str()).SetValue(value).Wait(10s)) << path;
}

void flushGameDatabase() {
  services::App* app = services::App::GetInstance();
  services::database::Database* client = app ? services::database::Database::GetInstance(app) : nullptr;
  if (client == nullptr) return;
  // Requests of one client run in call order, so this one completes after every earlier one, and
  // so do the completions registered before theirs came. One registered after its request had
  // completed runs on the callback thread: waited for too.
  ASSERT_TRUE(client->GetReference("flush").SetValue(services::Variant(1)).Wait(10s));
  services::detail::callbackThread().drain();
}

std::map<std::string, services::Variant> leavesOf(const services::Variant& tree, const std::string& node) {
  std::map<std::string, services::Variant> leaves;
  if (!tree.is_map()) return leaves;
  const auto it = tree.map().find(node);
  if (it != tree.map().end()) flatten(node, it->second, leaves);
  return leaves;
}

std::map<std::string, services::Variant> leavesUnder(const std::string& node) {
  return leavesOf(server().tree(), node);
}

std::map<std::string, services::Variant> leavesUnder(std::initializer_list<const char*> nodes) {
  std::map<std::string, services::Variant> leaves;
  for (const char* node : nodes) leaves.merge(leavesUnder(std::string(node)));
  return leaves;
}

std::optional<services::Variant> valueAt(const std::string& path) {
  services::Variant node = server().tree();
  std::stringstream parts(path);
  std::string key;
  while (std::getline(parts, key, '/')) {
    if (!node.is_map()) return std::nullopt;
    const auto it = node.map().find(key);
    if (it == node.map().end()) return std::nullopt;
    services::Variant child = it->second;  // copied out before the map that holds it is replaced
    node = std::move(child);
  }
  return node;
}

}  // namespace servertest
