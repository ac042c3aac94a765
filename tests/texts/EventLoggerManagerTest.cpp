// EventLoggerManagerTest.cpp - events reach the analytics stand-in with their parameters, in order.
#include <gtest/gtest.h>

#include "manager/EventLoggerManager.h"
#include "services/app/App.h"

namespace {

namespace analytics = services::analytics;

// Drives EventLoggerManager through its singleton, then reads back what the analytics module
// recorded. The App object and the analytics state belong to the whole process, so the fixture
// clears both before and after every test. Each test calls init() first, then logs events or sets
// user properties, and compares the recorded list entry by entry.
class EventLoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Deleting a null pointer does nothing, so this also works when no App was made. The first
    // test relies on GetInstance() being null again after this line.
    delete services::App::GetInstance();
    analytics::Terminate();
    analytics::clearRecorded();
  }
  void TearDown() override {
    delete services::App::GetInstance();
    analytics::Terminate();
    analytics::clearRecorded();
  }
  EventLoggerManager& logger() { return *EventLoggerManager::getInstance(); }
};

TEST_F(EventLoggerTest, InitMakesTheAppObjectOnlyWhenThereIsNone) {
  ASSERT_EQ(services::App::GetInstance(), nullptr);
  logger().init();
  services::App* made = services::App::GetInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(analytics::IsInitialized());

  // Only analytics is shut down here and the App object stays alive. The second init() must
  // therefore start analytics again without making another App, which the pointer comparison
  // shows.
  analytics::Terminate();
  logger().init();  // the ad set-up usually made it first: it is reused
  EXPECT_EQ(services::App::GetInstance(), made);
  EXPECT_TRUE(analytics::IsInitialized());
}

TEST_F(EventLoggerTest, EventsArriveWithTheirParametersAndEmptyNamesAreDropped) {
  logger().init();
  // Both overloads drop an empty name, with or without parameters. Six calls thus leave four
  // records, and index 0 is classic_scene_init.
  logger().logEvent("");
  logger().logEvent("", {analytics::Parameter("time", 5)});
  logger().logEvent("classic_scene_init");
  logger().logEvent("active_time", {analytics::Parameter("time", 42)});
  logger().logEvent("solo_end_game_win", {});
  logger().logEvent("classic_level_3_time",
                    {analytics::Parameter("current_level", 2), analytics::Parameter("mode", "classic"),
                     analytics::Parameter("ratio", 0.5)});

  const std::vector<analytics::Record> records = analytics::recorded();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].name, "classic_scene_init");
  EXPECT_TRUE(records[0].parameters.empty());
  EXPECT_EQ(records[1].name, "active_time");
  ASSERT_EQ(records[1].parameters.size(), 1u);
  EXPECT_EQ(records[1].parameters[0].name, "time");
  EXPECT_EQ(records[1].parameters[0].value.int64_value(), 42);
  EXPECT_EQ(records[2].name, "solo_end_game_win");  // an empty list is the bare event
  EXPECT_TRUE(records[2].parameters.empty());
  ASSERT_EQ(records[3].parameters.size(), 3u);
  EXPECT_EQ(records[3].parameters[0].value.int64_value(), 2);
  EXPECT_STREQ(records[3].parameters[1].value.string_value(), "classic");
  EXPECT_DOUBLE_EQ(records[3].parameters[2].value.double_value(), 0.5);
  for (const analytics::Record& r : records) EXPECT_EQ(r.kind, analytics::Record::kEvent);
}

TEST_F(EventLoggerTest, OnlyTextPropertiesAreSetInKeyOrder) {
  logger().init();
  engine::ValueMap properties;
  // Of these seven values only three are texts. The number, the boolean, the fraction and the
  // nested map are skipped, while an empty text still counts and is sent.
  properties["vip"] = engine::Value(1);
  properties["user_name"] = engine::Value("Lan");
  properties["language"] = engine::Value(std::string("vi"));
  properties["music"] = engine::Value(true);
  properties["empty"] = engine::Value("");
  properties["ratio"] = engine::Value(0.5);
  properties["nested"] = engine::Value(engine::ValueMap{{"a", engine::Value("b")}});
  logger().setUserProperties(properties);
  logger().setUserProperties({});

  std::vector<std::pair<std::string, std::string>> set;
  for (const analytics::Record& r : analytics::recorded()) {
    EXPECT_EQ(r.kind, analytics::Record::kUserProperty);
    set.emplace_back(r.name, r.value);
  }
  // The order is that of the sorted keys, not of insertion: user_name was put in before language
  // but comes after it.
  EXPECT_EQ(set, (std::vector<std::pair<std::string, std::string>>{
                     {"empty", ""}, {"language", "vi"}, {"user_name", "Lan"}}));
}

}  // namespace
