// AnalyticsTest.cpp - events and user properties reach the log and the record on the SDK thread.
#include <gtest/gtest.h>

#include <thread>

#include "engine/base/Log.h"
#include "services/analytics/Analytics.h"
#include "tests/services/Waiting.h"

using namespace services;

// Each test starts with an empty record and its own log sink. Record and sink sit outside the
// fixture object, so whatever one test leaves there would reach the next.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    analytics::clearRecorded();
    // The sink holds this, so it must be swapped out before logLines_ is destroyed. TearDown does
    // that by putting the previous sink back.
    previousSink_ = engine::setLogSink([this](const std::string& line) { logLines_.add(line); });
  }
  void TearDown() override { engine::setLogSink(previousSink_); }

  engine::LogSink previousSink_;
  Collected<std::string> logLines_;
};

TEST_F(AnalyticsTest, EventsWithParametersAndPropertiesAreRecordedInOrderOnTheSdkThread) {
  App* app = App::Create();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(App::Create(), app) << "a second Create keeps the one app object";
  analytics::Initialize(*app);
  const analytics::Parameter parameters[] = {{"time", 12}, {"ratio", 0.5}, {"scene", "MainMenuScene"}};
  analytics::LogEvent("active_time", parameters, 3);
  analytics::LogEvent("classic_scene_init");
  analytics::SetUserProperty("language", "vi");

  // Nothing waits between the calls and this read, so recorded() itself has to account for all
  // three calls already made.
  const std::vector<analytics::Record> records = analytics::recorded();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].name, "active_time");
  ASSERT_EQ(records[0].parameters.size(), 3u);
  EXPECT_EQ(records[0].parameters[0].value.int64_value(), 12);
  EXPECT_DOUBLE_EQ(records[0].parameters[1].value.double_value(), 0.5);
  EXPECT_EQ(records[0].parameters[2].value.mutable_string(), "MainMenuScene");
  EXPECT_EQ(records[1].name, "classic_scene_init");
  EXPECT_TRUE(records[1].parameters.empty());
  EXPECT_EQ(records[2].kind, analytics::Record::kUserProperty);
  EXPECT_EQ(records[2].value, "vi");
  for (const auto& record : records) {
    EXPECT_NE(record.thread, std::this_thread::get_id());
  }
  // Numbers are logged bare and strings in quotes. Other lines may pass through the same sink, so
  // the search looks for one exact line anywhere in the list.
  EXPECT_TRUE(logLines_.waitFor([](const std::vector<std::string>& lines) {
    for (const auto& line : lines) {
      if (line == "analytics: event active_time time=12 ratio=0.5 scene=\"MainMenuScene\"") {
        return true;
      }
    }
    return false;
  }));
  delete app;
  EXPECT_EQ(App::GetInstance(), nullptr);
}

TEST_F(AnalyticsTest, InstanceIdFutureCompletesOnAnotherThreadAfterEarlierCalls) {
  analytics::LogEvent("first");
  Completion<std::thread::id> where;
  Completion<size_t> seenBefore;
  analytics::GetAnalyticsInstanceId().OnCompletion([&](const Future<std::string>& f) {
    EXPECT_EQ(f.error(), 0);
    // A failed ASSERT leaves only this lambda. where would then stay unset, and the wait below
    // fails the test.
    ASSERT_NE(f.result(), nullptr);
    EXPECT_FALSE(f.result()->empty());
    where.set(std::this_thread::get_id());
  });
  ASSERT_TRUE(where.wait());
  EXPECT_NE(where.value(), std::this_thread::get_id());
  // The id request adds no record of its own: only "first" is counted, because SetUp cleared the
  // rest.
  EXPECT_EQ(analytics::recorded().size(), 1u);
}
