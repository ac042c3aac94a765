// FlowFixture.h - the screen fixture with the local server in-process as the realtime database (one
// server for the process, its tree cleared per test), a fresh chat room manager, and the reads of the
// server's tree the flow tests assert on.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "manager/AdsManager.h"
#include "manager/ChatManager.h"
#include "services/app/Variant.h"
#include "support/ScopedInstance.h"
#include "tests/ui/UiTest.h"

namespace services {
inline void PrintTo(const Variant& value, std::ostream* os) { *os << value.DebugString(); }
}  // namespace services

namespace flowtest {

// The leaves under a node of the server's tree, keyed by path ("users/p1/money").
std::map<std::string, services::Variant> leavesUnder(const std::string& node);
// Writes a value into the tree through a second client (another device) and waits for it.
void putTree(const std::string& path, const services::Variant& value);
// Waits until the game's database client has answered everything asked so far.
void flushGameDatabase();

class FlowTest : public uitest::UiTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The first label under a node, for toasts and captions.
  static engine::Label* firstLabel(engine::Node* node);
  static std::string en(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }

 private:
  std::optional<ScopedInstance<ChatManager>> chat_;
  std::optional<ScopedInstance<AdsManager>> ads_;
};

}  // namespace flowtest
