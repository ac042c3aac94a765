// StartupRulesTest.cpp - the start-up decisions on their own: time replies, the leaderboard window,
// live-version replies and the stored version, and both exit rules.
#include <gtest/gtest.h>

#include "menus/StartupRules.h"

namespace {

using StartupRules::ServerTime;

// Calls the start-up decisions directly, with no scene or server, mostly through tables of inputs
// and expected answers. They follow the order of a start-up: read the time, use its hour and
// minute to decide on the leaderboards, judge those replies and the live version, then decide when
// a scene may leave. One rule runs through the reading functions: input that is malformed, out of
// range or too large gives the "nothing" answer, such as no time, no update or no number, and not
// an error.
TEST(StartupRulesTest, OnlyAWellFormedTimeReplyGivesADate) {
  struct Case {
    long status;
    const char* body;
    bool usable;
    const char* date;
    int hour;
    int minute;
  };
  // "2026-12-26 14:05:09" gives the date, hour 14 and minute 5. The seconds are not returned but
  // must be there, so "14:05" is refused, as is a trailing blank. The "status" text may be
  // missing. The -1 values in refused rows are fillers that are not compared.
  const Case cases[] = {
      {200, R"({"status":"OK","formatted":"2026-12-26 14:05:09"})", true, "2026-12-26", 14, 5},
      {200, R"({"formatted":"2026-01-01 00:00:00"})", true, "2026-01-01", 0, 0},
      {200, R"({"formatted":"2026-12-31 23:59:59"})", true, "2026-12-31", 23, 59},
      {500, R"({"formatted":"2026-12-26 14:05:09"})", false, "", -1, -1},
      {-1, "", false, "", -1, -1},
      {200, R"({"status":"FAILED"})", false, "", -1, -1},
      {200, "formatted but not json", false, "", -1, -1},
      {200, R"({"formatted":""})", false, "", -1, -1},
      {200, R"({"formatted":" 14:05:09"})", false, "", -1, -1},
      {200, R"({"formatted":"2026-12-26 24:00:00"})", false, "", -1, -1},
      {200, R"({"formatted":"2026-12-26 12:60:00"})", false, "", -1, -1},
      {200, R"({"formatted":"2026-12-26 -1:05:09"})", false, "", -1, -1},
      {200, R"({"formatted":"2026-12-26 1a:05:09"})", false, "", -1, -1},
      {200, R"({"formatted":"2026-12-26 14:05"})", false, "", -1, -1},
      {200, R"({"formatted":"2026-12-26 14:05:09 "})", false, "", -1, -1},
      {200, R"({"formatted":"2026-13-26 14:05:09"})", false, "", -1, -1},
      {200, R"({"formatted":"2026/12/26 14:05:09"})", false, "", -1, -1},
      {200, R"({"formatted":"99999999999999999999 14:05:09"})", false, "", -1, -1},
      {200, R"({"formatted":14})", false, "", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::optional<ServerTime> time = StartupRules::readTimeReply(c.status, c.body);
    // An assertion and not an expectation: a mismatch ends the test before an empty time could be
    // read below.
    ASSERT_EQ(time.has_value(), c.usable);
    if (!time) continue;
    EXPECT_EQ(time->date, c.date);
    EXPECT_EQ(time->hour, c.hour);
    EXPECT_EQ(time->minute, c.minute);
  }
  // A parser that recurses per bracket would run out of stack on a million open ones; the answer
  // here must be "no time".
  EXPECT_FALSE(StartupRules::readTimeReply(200, "{\"formatted\":" + std::string(1'000'000, '[')));
}

TEST(StartupRulesTest, TheLeaderboardWindowFollowsTheCounterAndTheHour) {
  struct Case {
    int n, hour, minute;
    bool open;
  };
  // With counter 1 the window is open from 12:11 to 23:49. From 2 on it is also open from 00:11 to
  // 11:49, so the ten minutes before and after noon and midnight stay closed. A counter of 0 or
  // less keeps it closed, and so does hour 24.
  const Case cases[] = {
      {0, 15, 0, false},  {-3, 15, 0, false}, {1, 11, 0, false},  {1, 12, 0, false},  {1, 12, 5, false},
      {1, 12, 10, false}, {1, 12, 11, true},  {1, 18, 30, true},  {1, 23, 49, true},  {1, 23, 50, false},
      {1, 23, 55, false}, {1, 0, 5, false},   {2, 0, 5, false},   {2, 0, 10, false},  {2, 0, 11, true},
      {2, 9, 0, true},    {2, 11, 49, true},  {2, 11, 50, false}, {2, 11, 55, false}, {2, 12, 5, false},
      {2, 12, 11, true},  {2, 23, 55, false}, {7, 6, 0, true},    {7, 0, 0, false},   {2, 24, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " " << c.hour << ":" << c.minute);
    EXPECT_EQ(StartupRules::isLeaderboardWindowOpen(c.n, c.hour, c.minute), c.open);
  }
}

TEST(StartupRulesTest, LeaderboardRepliesAreTakenOnlyWithPlayers) {
  const char* players = R"([{"name":"a","avatar":"0|1","money":5},{"name":"b","avatar":"0|2","money":3}])";
  EXPECT_TRUE(StartupRules::isLeaderboardReplyUsable(200, players, "money"));
  // The third argument names the number every player must carry: this list has "money" but no
  // "score".
  EXPECT_FALSE(StartupRules::isLeaderboardReplyUsable(200, players, "score")) << "the cache refuses it";
  EXPECT_FALSE(StartupRules::isLeaderboardReplyUsable(200, "[]", "money"));
  EXPECT_FALSE(StartupRules::isLeaderboardReplyUsable(200, "", "money"));
  EXPECT_FALSE(StartupRules::isLeaderboardReplyUsable(200, "{\"error\":1}", "money"));
  EXPECT_FALSE(StartupRules::isLeaderboardReplyUsable(500, players, "money"));
  EXPECT_FALSE(StartupRules::isLeaderboardReplyUsable(200, std::string(1'000'000, '['), "money"))
      << "a reply nested a million deep is malformed, not a crash";
}

TEST(StartupRulesTest, LiveVersionRepliesAgainstThisBuild) {
  using namespace StartupRules;
  struct Case {
    long status;
    const char* body;
    std::optional<int64_t> current;
    int kind;
  };
  // The reply is "version|kind", with or without quotes. Against build 1, "2|1" offers an update
  // and "2|2" forces it, while an equal or older version or an unknown kind such as 3 does
  // nothing. The largest 64-bit value is still read as a version; the 25-digit number overflows
  // and is ignored.
  const Case cases[] = {
      {200, "\"2|1\"", 1, kOptionalUpdate},
      {200, "\"2|2\"", 1, kForcedUpdate},
      {200, "2|2", 1, kForcedUpdate},
      {200, "\"1|2\"", 1, kNoUpdate},
      {200, "\"0|2\"", 1, kNoUpdate},
      {200, "\"2|3\"", 1, kNoUpdate},
      {200, "null", 1, kNoUpdate},
      {200, "\"abc|1\"", 1, kNoUpdate},
      {200, "\"2|x\"", 1, kNoUpdate},
      {200, "\"-5|2\"", 1, kNoUpdate},
      {200, "\"9999999999999999999999999|2\"", 1, kNoUpdate},
      {200, "\"9223372036854775807|2\"", 1, kForcedUpdate},
      {200, "\"2\"", 1, kNoUpdate},
      {200, "", 1, kNoUpdate},
      {500, "\"2|2\"", 1, kNoUpdate},
      // An unreadable stored version never locks the game out.
      {200, "\"2|2\"", std::nullopt, kNoUpdate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(readLiveVersionReply(c.status, c.body, c.current), c.kind);
  }
}

TEST(StartupRulesTest, StoredVersionsAreWholeDecimals) {
  EXPECT_EQ(StartupRules::readDecimal("1"), 1);
  EXPECT_EQ(StartupRules::readDecimal("20260101"), 20260101);
  // Digits alone are taken: no blank, sign, point or letter. Twenty nines do not fit in 64 bits,
  // so they give no value instead of a wrapped one.
  for (const char* bad : {"", " 1", "1 ", "+1", "-1", "1.0", "v1", "99999999999999999999"})
    EXPECT_FALSE(StartupRules::readDecimal(bad).has_value()) << bad;
}

TEST(StartupRulesTest, ExitRules) {
  using namespace StartupRules;
  // The arguments are the seconds shown, the leaderboard replies received and the connection
  // state. Before 5 s nothing else counts; after that, a finished state needs no replies, but a
  // known time needs both.
  EXPECT_FALSE(splashMayLeave(4.99f, 2, kFinished));
  EXPECT_TRUE(splashMayLeave(5.0f, 0, kFinished));
  EXPECT_TRUE(splashMayLeave(5.0f, 2, kTimeKnown));
  EXPECT_FALSE(splashMayLeave(60.0f, 1, kTimeKnown)) << "waits for the second leaderboard reply";
  EXPECT_FALSE(splashMayLeave(60.0f, 0, kTimeRequested)) << "waits for the time reply";
  // Here too 5 s must have passed, and both counts must be complete: 3 instead of 4, or 19 instead
  // of 20, holds the scene back.
  EXPECT_TRUE(loadingMayLeave(5.0f, 4, 20));
  EXPECT_FALSE(loadingMayLeave(4.9f, 4, 20));
  EXPECT_FALSE(loadingMayLeave(9.0f, 3, 20));
  EXPECT_FALSE(loadingMayLeave(9.0f, 4, 19));
}

}  // namespace
