// FlowFixture.cpp - the process-wide local server and the per-test set-up of the flow tests.
#include "FlowFixture.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/platform/Settings.h"
#include "services/app/App.h"
#include "services/database/Database.h"
#include "tools/localserver/LocalServer.h"

namespace flowtest {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<localserver::LocalServer> gServer;
std::filesystem::path gServerDir;
std::unique_ptr<services::database::Database> gHelper;

class ServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "flow-server-XXXXXX").string();
    gServerDir = mkdtemp(tmpl.data());
    localserver::Options options;
    options.port = 0;
    options.dataDir = gServerDir;
    gServer = std::make_unique<localserver::LocalServer>(options);
    ASSERT_TRUE(gServer->start()) << gServer->startError();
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

}  // namespace

std::map<std::string, services::Variant> leavesUnder(const std::string& node) {
  std::map<std::string, services::Variant> leaves;
  const services::Variant tree = gServer->tree();
  if (!tree.is_map()) return leaves;
  const auto it = tree.map().find(node);
  if (it != tree.map().end()) flatten(node, it->second, leaves);
  return leaves;
}

void putTree(const std::string& path, const services::Variant& value) {
  ASSERT_TRUE(gHelper->GetReference(path.c_str()).SetValue(value).Wait(10s));
}

void flushGameDatabase() {
  services::database::Database* client =
      services::database::Database::GetInstance(services::App::GetInstance());
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(client->GetReference("flush").SetValue(services::Variant(1)).Wait(10s));
}

void FlowTest::SetUp() {
  for (const char* node : {"users", "tracking", "chatRoom1", "flush"})
    ASSERT_TRUE(gHelper->GetReference(node).RemoveValue().Wait(10s));
  // The game's database client follows the host setting when its app object is made.
  engine::settings().databaseHost = gServer->url();
  UiTest::SetUp();
  chat_.emplace();
  ads_.emplace();
  ChatManager::getInstance()->init();
}

void FlowTest::TearDown() {
  if (services::App::GetInstance() != nullptr) flushGameDatabase();
  engine::Director::getInstance()->resetForTests();
  ads_.reset();
  chat_.reset();
  UiTest::TearDown();
  engine::resetSettings();
}

engine::Label* FlowTest::firstLabel(engine::Node* node) {
  if (node == nullptr) return nullptr;
  if (auto* label = dynamic_cast<engine::Label*>(node)) return label;
  for (engine::Node* child : node->getChildren())
    if (engine::Label* found = firstLabel(child)) return found;
  return nullptr;
}

}  // namespace flowtest
