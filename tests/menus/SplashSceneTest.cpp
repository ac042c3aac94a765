// SplashSceneTest.cpp - the splash against canned time and leaderboard services: what each time
// reply, hour and stored id lead to, which requests are made, when the scene leaves, the counter.
#include <gtest/gtest.h>

#include <algorithm>

#include "MenusTestSupport.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "manager/LeaderboardManager.h"
#include "manager/UserManager.h"
#include "menus/LoadingScene.h"
#include "menus/MenusOutsideCalls.h"
#include "menus/SplashScene.h"
#include "menus/StartupRules.h"

namespace {

// Runs the splash against a canned server and follows it from the time request, through the
// optional leaderboard requests, to the loading scene. The fixture clears the process-wide flags
// and the record of outside calls and sets default answers; a test that shows the splash sets its
// time answer first. Two clocks matter: replies arrive in real time, while the splash's minimum
// stay is counted in game time. So the tests wait for replies with runUntil and move the scene on
// with step or stepUntil.
constexpr const char* kMoneyList = R"([{"name":"Rich","avatar":"0|1","money":900000}])";
constexpr const char* kScoreList = R"([{"name":"Ace","avatar":"0|2","score":7000}])";

// Pastes the text into the JSON unescaped, so it must hold no quote or backslash. Passing just
// "2026-12-26" makes a reply without a time part.
std::string timeBody(const std::string& formatted) {
  return R"({"status":"OK","zoneName":"Asia/Ho_Chi_Minh","formatted":")" + formatted + R"("})";
}

class SplashSceneTest : public menustest::StartupSceneTest {
 protected:
  void SetUp() override {
    StartupSceneTest::SetUp();
    // A fixed seed makes the engine's random choices repeat from run to run.
    engine::seedRandom(7);
    // These flags belong to the process and not to a scene, so they would carry over from the test
    // before.
    SplashScene::resetProcessFlags();
    LoadingScene::resetProcessFlags();
    MenusOutsideCalls::record() = {};
    server_.answer(SplashScene::kMoneyLeaderboardPath, {200, kMoneyList});
    server_.answer(SplashScene::kScoreLeaderboardPath, {200, kScoreList});
    // A "null" body is read as "no update", so the version check does not get in the way once the
    // loading scene runs.
    server_.answer("/curLiveVer.json", {200, "null"});
  }
  void answerTime(menustest::Answer answer) { server_.answer(SplashScene::kTimePath, std::move(answer)); }
  // The server's list keeps growing, so a caller that wants one row's requests takes the count
  // before and after.
  int requestsFor(const std::string& path) {
    const std::vector<std::string> got = server_.received();
    return static_cast<int>(std::count(got.begin(), got.end(), path));
  }
  void TearDown() override {
    // Lets go of the splash while the base fixture is still set up.
    held_ = nullptr;
    StartupSceneTest::TearDown();
  }
  // Held, so the test can still read it once it has left.
  SplashScene* showSplash() {
    SplashScene* splash = show<SplashScene>();
    held_ = splash;
    return splash;
  }
  static bool onLoading() {
    return dynamic_cast<LoadingScene*>(engine::Director::getInstance()->getRunningScene()) != nullptr;
  }
  engine::RefPtr<SplashScene> held_;
};

// Each row is one start-up: a time reply and a stored id go in; the connection state, the
// requests, the stored date and the ids used come out. A row without a usable time must leave the
// profile as it was and still reach the loading scene.
TEST_F(SplashSceneTest, TimeRepliesHoursAndStoredIds) {
  enum Id { kEmpty, kTen, kEleven };
  struct Case {
    const char* name;
    menustest::Answer time;
    bool refused;  // the time host refuses connections
    Id id;
    // True when the reply gave a usable time; leaderboards is true when that time also falls
    // inside the download window.
    bool connected;
    bool leaderboards;
  };
  // The counter is 1 in every row, so the window is open at 14:30, 18:00 and 20:15 and closed at
  // 12:05, 09:30 and 23:55. Those closed rows are still connected, but ask for no leaderboard.
  const Case cases[] = {
      {"good, window open, id of 11", {200, timeBody("2026-12-26 14:30:00")}, false, kEleven, true, true},
      {"good, window open, first run", {200, timeBody("2026-12-26 18:00:00")}, false, kEmpty, true, true},
      {"good, window open, id of 10", {200, timeBody("2026-12-26 20:15:00")}, false, kTen, true, true},
      {"good, noon rebuild", {200, timeBody("2026-12-26 12:05:00")}, false, kEleven, true, false},
      {"good, morning", {200, timeBody("2026-12-26 09:30:00")}, false, kTen, true, false},
      {"good, before midnight", {200, timeBody("2026-12-26 23:55:00")}, false, kEmpty, true, false},
      {"status 500", {500, timeBody("2026-12-26 14:30:00")}, false, kEleven, false, false},
      {"refused connection", {}, true, kTen, false, false},
      {"silent service", {200, "", true}, false, kEleven, false, false},
      {"hour 24", {200, timeBody("2026-12-26 24:30:00")}, false, kEleven, false, false},
      {"minute 60", {200, timeBody("2026-12-26 14:60:00")}, false, kEleven, false, false},
      {"no time part", {200, timeBody("2026-12-26")}, false, kEleven, false, false},
      {"hour not a number", {200, timeBody("2026-12-26 ab:30:00")}, false, kEleven, false, false},
      {"no formatted", {200, R"({"status":"FAILED"})"}, false, kEleven, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous row ended on the loading scene, and its flags and recorded calls would
    // otherwise count for this one.
    engine::Director::getInstance()->resetForTests();
    SplashScene::resetProcessFlags();
    LoadingScene::resetProcessFlags();
    MenusOutsideCalls::record() = {};
    UserManager* profile = UserManager::getInstance();
    // The length decides: an empty id is a first run, 10 characters are replaced by a new id of
    // 11, and 11 characters are kept.
    const std::string storedId = c.id == kEmpty ? "" : (c.id == kTen ? "ABCDEFGHIJ" : "ABCDEFGHIJK");
    profile->setUserID(storedId);
    // An old date, so that a change to 2026-12-26 proves the server's date was stored, and no
    // change proves it was not.
    profile->setCurrentDate("2000-01-01", false);
    profile->setLeaderboardListUpdateNum(1);
    const int timeRequestsBefore = requestsFor(SplashScene::kTimePath);
    const int moneyRequestsBefore = requestsFor(SplashScene::kMoneyLeaderboardPath);
    // A refused row points away from the canned server, which is why that server counts 0 time
    // requests for it.
    engine::settings().timeZoneHost = c.refused ? "http://127.0.0.1:1" : server_.host();
    answerTime(c.time);

    SplashScene* splash = showSplash();
    ASSERT_NE(splash, nullptr);
    const float shownAt = engine::Director::getInstance()->getTotalTime();
    ASSERT_TRUE(runUntil([&] { return splash->getConnectionState() != StartupRules::kTimeRequested; }, 10.0));
    step(testsupport::kFrameSeconds);
    EXPECT_EQ(splash->getIsConnected(), c.connected);
    if (c.leaderboards) {
      EXPECT_EQ(splash->getConnectionState(), StartupRules::kTimeKnown);
      // The splash may leave as soon as both replies are in, so reaching the loading scene ends
      // the wait as well.
      ASSERT_TRUE(runUntil([&] { return splash->getResponseCount() == 2 || onLoading(); }, 10.0));
    } else {
      // Without leaderboards to wait for, the state goes straight to finished, whether the time
      // was unusable or the window closed.
      EXPECT_EQ(splash->getConnectionState(), StartupRules::kFinished);
    }
    ASSERT_TRUE(stepUntil(onLoading, 6.0));
    const float leftAfter = engine::Director::getInstance()->getTotalTime() - shownAt;
    // The small allowance covers the rounding of summed frame times.
    EXPECT_GE(leftAfter, StartupRules::kMinimumSeconds - 0.01f);
    // A silent service is answered by the time-out, which may come after the minimum stay, so
    // those rows have no upper limit.
    if (!c.time.silent) {
      EXPECT_LT(leftAfter, StartupRules::kMinimumSeconds + 0.05f) << "the replies came inside 5 s";
    }
    EXPECT_EQ(BaseScene::isInternetConnected(), c.connected) << "handed to the loading scene";

    EXPECT_EQ(requestsFor(SplashScene::kTimePath) - timeRequestsBefore, c.refused ? 0 : 1);
    EXPECT_EQ(requestsFor(SplashScene::kMoneyLeaderboardPath) - moneyRequestsBefore, c.leaderboards ? 1 : 0);
    EXPECT_EQ(profile->getLeaderboardListUpdateNum(), 1) << "no failed download";
    const MenusOutsideCalls::Record& done = MenusOutsideCalls::record();
    if (!c.connected) {
      EXPECT_EQ(profile->getCurrentDate(), "2000-01-01");
      EXPECT_EQ(profile->getUserID(), storedId);
      EXPECT_TRUE(done.newUsers.empty() && done.firstRunReads.empty() && done.recordReads.empty());
      continue;
    }
    EXPECT_EQ(profile->getCurrentDate(), "2026-12-26");
    switch (c.id) {
      case kEmpty:
        ASSERT_EQ(done.firstRunReads.size(), 1u);
        EXPECT_EQ(done.firstRunReads[0].size(), 11u);
        EXPECT_TRUE(done.recordReads.empty()) << "a first run has no id to read yet";
        break;
      case kTen:
        ASSERT_EQ(done.newUsers.size(), 1u);
        EXPECT_EQ(done.newUsers[0].size(), 11u);
        // The new id is stored in the profile and is also the one whose record is read, so all
        // three places must agree.
        EXPECT_EQ(profile->getUserID(), done.newUsers[0]);
        EXPECT_EQ(done.recordReads, std::vector<std::string>{done.newUsers[0]});
        break;
      case kEleven:
        EXPECT_TRUE(done.newUsers.empty() && done.firstRunReads.empty());
        EXPECT_EQ(done.recordReads, std::vector<std::string>{storedId});
        break;
    }
  }
}

// Each canned list holds one player, "Rich" for money and "Ace" for score, so swapped or leftover
// lists would show.
TEST_F(SplashSceneTest, DownloadedLeaderboardsReplaceTheCache) {
  answerTime({200, timeBody("2026-12-26 14:30:00")});
  ASSERT_NE(showSplash(), nullptr);
  ASSERT_TRUE(stepUntil(onLoading, 0.1) || runUntil(onLoading, 10.0));
  LeaderboardManager::getInstance()->init();
  const auto money = LeaderboardManager::getInstance()->getMoneyLeaderboardUsers();
  const auto score = LeaderboardManager::getInstance()->getClassicScoreLeaderboardUsers();
  ASSERT_EQ(money.size(), 1u);
  EXPECT_EQ(money[0].name, "Rich");
  ASSERT_EQ(score.size(), 1u);
  EXPECT_EQ(score[0].name, "Ace");
}

// The counter starts each row at 1. Two failed downloads in one start-up still raise it to 2, not
// 3.
TEST_F(SplashSceneTest, FailedLeaderboardsRaiseTheCounterOnceAndTheSplashStillLeaves) {
  struct Case {
    const char* name;
    menustest::Answer money;
    menustest::Answer score;
    int counter;
  };
  // A download can fail by status, by an empty list, by entries the cache does not take, or by
  // silence.
  const Case cases[] = {
      {"both fail", {500, kMoneyList}, {200, "[]"}, 2},
      {"one refused by the cache", {200, kMoneyList}, {200, R"([{"nick":"x"}])"}, 2},
      {"one silent", {200, "", true}, {200, kScoreList}, 2},
      {"both good", {200, kMoneyList}, {200, kScoreList}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Director::getInstance()->resetForTests();
    SplashScene::resetProcessFlags();
    LoadingScene::resetProcessFlags();
    UserManager::getInstance()->setLeaderboardListUpdateNum(1);
    answerTime({200, timeBody("2026-12-26 14:30:00")});
    server_.answer(SplashScene::kMoneyLeaderboardPath, c.money);
    server_.answer(SplashScene::kScoreLeaderboardPath, c.score);
    SplashScene* splash = showSplash();
    ASSERT_NE(splash, nullptr);
    // Failed and timed-out replies count as responses too; otherwise the splash would wait for the
    // second one without end.
    ASSERT_TRUE(runUntil([&] { return onLoading() || splash->getResponseCount() == 2; }, 10.0));
    ASSERT_TRUE(stepUntil(onLoading, 6.0));
    EXPECT_EQ(UserManager::getInstance()->getLeaderboardListUpdateNum(), c.counter);
  }
}

TEST_F(SplashSceneTest, ALateTimeReplyIsWaitedForAndTheSplashLeavesAtOnceAfterIt) {
  answerTime({200, "", true});  // silent: answered only by the time-out
  // Shortens the real wait for the silent service, and must be set before the splash sends its
  // request.
  engine::settings().startupRequestTimeoutMs = 800;
  SplashScene* splash = showSplash();
  ASSERT_NE(splash, nullptr);
  step(6.0);  // game time runs ahead of the real-time reply
  // The 800 ms may already be over by now, depending on how long the steps took. The check applies
  // just while the reply is still outstanding.
  if (splash->getConnectionState() == StartupRules::kTimeRequested) {
    EXPECT_FALSE(onLoading()) << "no leaving before the time reply";
  }
  ASSERT_TRUE(runUntil(onLoading, 10.0));
  EXPECT_FALSE(BaseScene::isInternetConnected());
}

TEST_F(SplashSceneTest, TheLogoAndItsSheenAreBuilt) {
  answerTime({500, ""});
  ASSERT_NE(showSplash(), nullptr);
  EXPECT_TRUE(shown(SplashScene::kStudioLogo));
  EXPECT_TRUE(shown(SplashScene::kClipper));
  EXPECT_TRUE(shown(SplashScene::kContent));
  EXPECT_FALSE(shown(SplashScene::kLogoEffect));
  // Well inside the 5 s minimum, so the splash is still the running scene when the glow is
  // checked.
  step(1.6);
  EXPECT_TRUE(shown(SplashScene::kLogoEffect)) << "the glow follows the sheen's sweep";
}

TEST_F(SplashSceneTest, TheBackKeyDoesNothing) {
  engine::AudioEngine::setBackend(nullptr);  // a fresh recorder
  answerTime({500, ""});
  SplashScene* splash = showSplash();
  ASSERT_NE(splash, nullptr);
  // Counted after the splash is shown, so any later rise would come from the back key.
  const int sounds = menustest::effectsPlayed();  // the splash's own roar
  pressBack();
  // One second is too short for the splash to leave by itself, so a change of scene could be
  // blamed on the key.
  step(1.0);
  EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), splash);
  EXPECT_FALSE(engine::Director::getInstance()->isEnded());
  EXPECT_FALSE(engine::Application::isEnding());
  EXPECT_EQ(menustest::effectsPlayed(), sounds);
}

TEST_F(SplashSceneTest, EveryTimeRequestUsesOneOfTheSixKeys) {
  const auto& keys = engine::settings().timeZoneApiKeys;
  // Must hold before keys[2] is read below; the index counts from zero, so 2 picks the third key.
  ASSERT_EQ(keys.size(), 6u);
  EXPECT_EQ(SplashScene::timeRequestUrl(2), server_.host() + "/v2.1/get-time-zone?key=" + keys[2] +
                                                "&format=json&by=zone&zone=Asia/Ho_Chi_Minh");
}

}  // namespace
