// FlowFixture.cpp - the per-test set-up of the flow tests over the process's local server.
#include "FlowFixture.h"

#include "engine/platform/Settings.h"
#include "services/app/App.h"

namespace flowtest {

void FlowTest::SetUp() {
  servertest::removeNodes({"users", "tracking", "chatRoom1", "flush"});
  // The game's database client follows the host setting when its app object is made.
  engine::settings().databaseHost = servertest::server().url();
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
