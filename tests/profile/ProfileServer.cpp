// ProfileServer.cpp - the in-process local server shared by every profile test of this process.
#include "ProfileServer.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>

#include "engine/platform/Settings.h"
#include "services/app/App.h"
#include "services/database/Database.h"

namespace profile_test {
namespace {

using namespace std::chrono_literals;

// Holds the server, its data folder and a second client for the whole test process. The
// environment below fills them before the first test and releases them after the last, so the
// helper functions may run only in between. Profile writes travel through the app's own client; a
// test flushes that client, then reads the server's tree as a flat map.
std::unique_ptr<localserver::LocalServer> gServer;
std::filesystem::path gDataDir;
std::unique_ptr<services::database::Database> gHelperClient;

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "profile-server-XXXXXX").string();
    gDataDir = mkdtemp(tmpl.data());
    localserver::Options options;
    // Port 0 leaves the choice of a free port to the system, so the address is known only from
    // url() after start().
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
    // Queued writes need a running server, so they are flushed first; the helper client goes
    // before the server and the folder last.
    flushProfileWrites();
    gHelperClient.reset();
    gServer->stop();
    std::error_code ignored;
    std::filesystem::remove_all(gDataDir, ignored);
  }
};

// Registering during static initialisation puts the environment in place before the tests run.
// GoogleTest owns the object, so it must not be deleted here.
const ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

// Under "users", {"p1": {"money": 5}} becomes "users/p1/money" with 5. An empty map adds no entry.
void flatten(const std::string& prefix, const services::Variant& value,
             std::map<std::string, services::Variant>& out) {
  if (!value.is_map()) {
    out[prefix] = value;
    return;
  }
  for (const auto& [key, child] : value.map()) flatten(prefix + "/" + key, child, out);
}

}  // namespace

localserver::LocalServer& server() { return *gServer; }

std::string serverDataDir() { return gDataDir.string(); }

void clearTree() {
  // The removal uses another client, whose order against the profile's writes is not fixed; a late
  // write could bring back a removed node.
  flushProfileWrites();
  for (const char* node : {"users", "tracking"}) {
    ASSERT_TRUE(gHelperClient->GetReference(node).RemoveValue().Wait(10s));
  }
}

void flushProfileWrites() {
  services::App* app = services::App::GetInstance();
  services::database::Database* client = app ? services::database::Database::GetInstance(app) : nullptr;
  // Without a client no profile write can be waiting, so there is nothing to flush.
  if (client == nullptr) return;
  // Writes of one client run in call order, so this one completes after every earlier one.
  ASSERT_TRUE(client->GetReference("flush").SetValue(services::Variant(1)).Wait(10s));
}

// Call flushProfileWrites() first, or writes still on their way are missing. The "flush" node lies
// outside both trees and never shows up here.
std::map<std::string, services::Variant> writtenLeaves() {
  std::map<std::string, services::Variant> leaves;
  const services::Variant tree = gServer->tree();
  if (!tree.is_map()) return leaves;
  for (const char* node : {"users", "tracking"}) {
    const auto it = tree.map().find(node);
    if (it != tree.map().end()) flatten(node, it->second, leaves);
  }
  return leaves;
}

}  // namespace profile_test
