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
#include "support/LocalServerFixture.h"
#include "support/ScopedInstance.h"
#include "tests/ui/UiTest.h"

namespace flowtest {

using servertest::flushGameDatabase;
using servertest::leavesUnder;
using servertest::putTree;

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
