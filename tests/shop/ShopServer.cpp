// ShopServer.cpp - the in-process local server shared by every shop test of this process.
#include "ShopServer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>

#include "engine/platform/Settings.h"
#include "services/app/App.h"
#include "services/database/Database.h"
#include "tools/localserver/LocalServer.h"

namespace shoptest {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<localserver::LocalServer> gServer;
std::filesystem::path gDataDir;
std::unique_ptr<services::database::Database> gHelperClient;

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "shop-server-XXXXXX").string();
    gDataDir = mkdtemp(tmpl.data());
    localserver::Options options;
    options.port = 0;
    options.dataDir = gDataDir;
    gServer = std::make_unique<localserver::LocalServer>(options);
    ASSERT_TRUE(gServer->start());
    // The profile's client is made from the app object and the database host setting.
    engine::settings().databaseHost = gServer->url();
    if (services::App::GetInstance() == nullptr) services::App::Create();
    gHelperClient = services::database::Database::Connect(gServer->url());
  }
  void TearDown() override {
    flushProfileWrites();
    gHelperClient.reset();
    gServer->stop();
    std::error_code ignored;
    std::filesystem::remove_all(gDataDir, ignored);
  }
};

const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

}  // namespace

void clearServerUsers() {
  flushProfileWrites();
  ASSERT_TRUE(gHelperClient->GetReference("users").RemoveValue().Wait(10s));
}

void flushProfileWrites() {
  services::App* app = services::App::GetInstance();
  services::database::Database* client = app ? services::database::Database::GetInstance(app) : nullptr;
  if (client == nullptr) return;
  // Writes of one client run in call order, so this one completes after every earlier one.
  ASSERT_TRUE(client->GetReference("flush").SetValue(services::Variant(1)).Wait(10s));
}

std::optional<services::Variant> serverValue(const std::string& path) {
  services::Variant node = gServer->tree();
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

}  // namespace shoptest
