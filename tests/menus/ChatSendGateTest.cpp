// ChatSendGateTest.cpp - one chat message per 5 s on the steady clock, whatever the wall clock does.
#include <gtest/gtest.h>

#include "engine/platform/Clock.h"
#include "menus/ChatSendGate.h"

namespace {

class ChatSendGateTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Clock::setManual(1'800'000'000.0, 100.0); }
  void TearDown() override { engine::Clock::useSystem(); }
};

TEST_F(ChatSendGateTest, OneMessagePerFiveSeconds) {
  struct Step {
    const char* name;
    double advance;
    bool sent;
  };
  const Step kSteps[] = {
      {"first", 0.0, true},          {"at once", 0.0, false},        {"4.5 s", 4.5, false},
      {"exactly 5.0 s", 0.5, false}, {"a little more", 0.001, true}, {"again at once", 0.0, false},
  };
  ChatSendGate gate;
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.name);
    engine::Clock::advance(s.advance);
    EXPECT_EQ(gate.trySend(), s.sent);
  }
}

TEST_F(ChatSendGateTest, AWallClockSetBackNeitherBlocksNorHurries) {
  ChatSendGate gate;
  ASSERT_TRUE(gate.trySend());
  engine::Clock::setWallTime(1'700'000'000.0);  // the device clock set back by years
  EXPECT_FALSE(gate.trySend());
  engine::Clock::advance(5.5);
  EXPECT_TRUE(gate.trySend());
  engine::Clock::setWallTime(1'900'000'000.0);  // and forward
  EXPECT_FALSE(gate.trySend());
}

}  // namespace
