// AchievementTest.cpp - the achievement store with a real profile: merging definitions and progress,
// recording and claiming, the groups the setters drive, the first-build re-drive, and the definitions
// file with its download.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "ProfileFixture.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace profile_test {
namespace {

using services::Variant;
constexpr UserManager::SAVING_TYPE kLocal = UserManager::SAVE_LOCAL;
constexpr UserManager::SAVING_TYPE kServer = UserManager::SAVE_LOCAL_AND_SERVER;

constexpr const char* kWins = R"({"achievement": [
  {"id": 1, "title": "STR_A1", "totalNeed": 1, "rewardDiamond": 10},
  {"id": 2, "title": "STR_A2", "totalNeed": 2},
  {"id": 3, "title": "STR_A3", "totalNeed": 3}], "extra": "kept"})";

constexpr const char* kMany = R"({"achievement": [
  {"id": 1, "totalNeed": 1}, {"id": 2, "totalNeed": 10}, {"id": 3, "totalNeed": 100},
  {"id": 4, "totalNeed": 5}, {"id": 5, "totalNeed": 10}, {"id": 12, "totalNeed": 85},
  {"id": 13, "totalNeed": 10}, {"id": 14, "totalNeed": 100}, {"id": 15, "totalNeed": 1000},
  {"id": 16, "totalNeed": 3}, {"id": 17, "totalNeed": 5}, {"id": 18, "totalNeed": 10},
  {"id": 19, "totalNeed": 3}, {"id": 20, "totalNeed": 5}, {"id": 21, "totalNeed": 10},
  {"id": 22, "totalNeed": 10}, {"id": 23, "totalNeed": 100}, {"id": 24, "totalNeed": 1000},
  {"id": 31, "totalNeed": 1}]})";

int progressOf(int id) {
  const CommonAchievementFromUserData* entry =
      AchievementManager::getInstance()->getAchivementData(static_cast<ACHIEVEMENT_ID>(id));
  return entry == nullptr ? -1 : entry->progress;
}

std::string storedProgress() {
  const std::map<std::string, Variant> leaves = servertest::leavesUnder({"users", "tracking"});
  const auto it = leaves.find("users/player_1/achievements");
  return it == leaves.end() ? "(none)" : it->second.string_value();
}

class AchievementTest : public ProfileTest {
 protected:
  void SetUp() override {
    ProfileTest::SetUp();
    // No statistic advances anything unless a test sets it.
    loadProfile(R"({"winNum": 0, "totalPlayNum": 0, "itemsUse": 0, "loginDays": 0, "money": 0,
                    "classic": {"currentLevel": -1, "currentScore": 1}})");
  }

  // Runs the game-thread queue until `done` holds (replies arrive on worker threads first).
  template <typename Done>
  bool pumpUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      engine::Director::getInstance()->getScheduler()->runFunctionsFromGameThreadQueue();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

TEST_F(AchievementTest, NothingIsAppliedBeforeTheUserDataIsReady) {
  ProfileEnv::writeDataFile(env->packagedPath("config/achievement.voq"), kWins);
  achievements()->setNeedToDownAchiementConfig(false);
  achievements()->setachievementsFromUserData("1|1|0");
  EXPECT_TRUE(achievements()->getAchievementUsers().empty());
  EXPECT_EQ(achievements()->getAchivementData(ACHIEVEMENT_WIN_1), nullptr);
  user()->setWinNum(5, kServer);
  EXPECT_EQ(storedProgress(), "(none)");

  achievements()->excuteSetAchievementsFromUserDataFunction();
  EXPECT_EQ(achievements()->getAchievementUsers().size(), 3u);
  // The kept text was applied, and the first build caught up with the five wins.
  EXPECT_EQ(progressOf(1), 5);
}

TEST_F(AchievementTest, DefinitionsMergeWithTheStoredProgress) {
  readyAchievements(kWins, "2|4|0*40|1|1");
  const std::vector<CommonAchievement> list = achievements()->getAchievementUsers();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].id, 1);
  EXPECT_EQ(list[0].title, "STR_A1");
  EXPECT_EQ(list[0].rewardDiamond, 10);
  EXPECT_EQ(list[0].progress, 0);
  EXPECT_EQ(list[1].progress, 4);
  EXPECT_FALSE(list[1].claimed);
  EXPECT_EQ(list[2].progress, 0);
  // An entry without a definition stays in the text and out of the list.
  EXPECT_EQ(achievements()->getachievementsFromUserData(), "1|0|0*2|4|0*3|0|0*40|1|1");

  // An empty text keeps the entries; another text is merged with them: the higher progress, claimed
  // when either is.
  achievements()->setachievementsFromUserData("");
  EXPECT_EQ(progressOf(2), 4);
  achievements()->setachievementsFromUserData("1|9|1*2|1|0");
  EXPECT_EQ(achievements()->getachievementsFromUserData(), "1|9|1*2|4|0*3|0|0*40|1|1");
}

// A claim lives in the user file: a launch without the server still shows it claimed, and a stale text
// from the server afterwards does not make it claimable again.
TEST_F(AchievementTest, AClaimSurvivesARestartWithoutTheServer) {
  readyAchievements(kWins);
  user()->setWinNum(1, kServer);
  ASSERT_TRUE(achievements()->setAchievementUsers(ACHIEVEMENT_WIN_1, 1, true));
  servertest::flushGameDatabase();
  EXPECT_EQ(storedUser()["user"]["achievements"].GetString(), std::string("1|1|1*2|1|0*3|1|0"));

  // The restart: the profile read again from the same folder, a fresh store, no server reply.
  user()->init();
  achievementScope.reset();
  achievementScope.emplace();
  achievements()->setNeedToDownAchiementConfig(false);
  achievements()->init();
  ASSERT_NE(achievements()->getAchivementData(ACHIEVEMENT_WIN_1), nullptr);
  EXPECT_TRUE(achievements()->getAchivementData(ACHIEVEMENT_WIN_1)->claimed);
  EXPECT_FALSE(achievements()->setAchievementUsers(ACHIEVEMENT_WIN_1, 1, true));
  EXPECT_EQ(progressOf(1), 1);

  // The server's text from before the claim arrives late.
  achievements()->setachievementsFromUserData("1|1|0*2|2|0");
  achievements()->excuteSetAchievementsFromUserDataFunction();
  EXPECT_TRUE(achievements()->getAchivementData(ACHIEVEMENT_WIN_1)->claimed);
  EXPECT_EQ(progressOf(2), 2);
  EXPECT_FALSE(achievements()->setAchievementUsers(ACHIEVEMENT_WIN_1, 1, true));
}

// Another account's text replaces this device's entries, claims included.
TEST_F(AchievementTest, AnAdoptedTextReplacesTheEntries) {
  readyAchievements(kWins, "1|1|1*2|2|0");
  user()->setAchievements("2|1|1", kLocal);
  achievements()->adoptProgressText("2|1|1");
  EXPECT_EQ(achievements()->getachievementsFromUserData(), "1|0|0*2|1|1*3|0|0");
  EXPECT_TRUE(achievements()->getAchievementUsers()[1].claimed);
  EXPECT_FALSE(achievements()->getAchievementUsers()[0].claimed);
}

TEST_F(AchievementTest, RecordingAndClaimingTakeEffectOnce) {
  readyAchievements(kWins, "1|0|0*2|3|0*3|1|0");
  servertest::removeNodes({"users", "tracking"});

  struct Step {
    const char* name;
    int id, value;
    bool claim;
    bool takesEffect;
    const char* text;  // the stored progress text afterwards
  };
  const Step kSteps[] = {
      {"progress not raised", 2, 3, false, false, "(none)"},
      {"progress raised", 2, 4, false, true, "1|0|0*2|4|0*3|1|0"},
      {"progress lowered", 2, 1, false, false, "1|0|0*2|4|0*3|1|0"},
      {"claim of a complete entry", 2, 4, true, true, "1|0|0*2|4|1*3|1|0"},
      {"second claim", 2, 4, true, false, "1|0|0*2|4|1*3|1|0"},
      {"progress on a claimed entry", 2, 9, false, false, "1|0|0*2|4|1*3|1|0"},
      {"claim before the goal", 3, 1, true, false, "1|0|0*2|4|1*3|1|0"},
      {"no entry", 7, 5, false, false, "1|0|0*2|4|1*3|1|0"},
  };
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(achievements()->setAchievementUsers(static_cast<ACHIEVEMENT_ID>(s.id), s.value, s.claim),
              s.takesEffect);
    servertest::flushGameDatabase();
    EXPECT_EQ(storedProgress(), s.text);
    EXPECT_EQ(user()->getAchievement(), s.text == std::string("(none)") ? "" : s.text);
  }
}

TEST_F(AchievementTest, AGroupDrivenToCompletionIsClaimedOnce) {
  readyAchievements(kWins);
  EXPECT_FALSE(achievements()->hasAchievementComplete());

  user()->setWinNum(1, kServer);
  EXPECT_EQ(achievements()->getachievementsFromUserData(), "1|1|0*2|1|0*3|1|0");
  EXPECT_TRUE(achievements()->hasAchievementComplete());
  EXPECT_TRUE(achievements()->setAchievementUsers(ACHIEVEMENT_WIN_1, 1, true));
  EXPECT_FALSE(achievements()->setAchievementUsers(ACHIEVEMENT_WIN_1, 1, true));
  EXPECT_FALSE(achievements()->setAchievementUsers(ACHIEVEMENT_WIN_2, 1, true));
  EXPECT_FALSE(achievements()->hasAchievementComplete());

  user()->setWinNum(2, kServer);
  user()->setWinNum(3, kServer);
  EXPECT_EQ(achievements()->getachievementsFromUserData(), "1|1|1*2|3|0*3|3|0");
  EXPECT_TRUE(achievements()->setAchievementUsers(ACHIEVEMENT_WIN_2, 3, true));
  EXPECT_TRUE(achievements()->setAchievementUsers(ACHIEVEMENT_WIN_3, 3, true));
  EXPECT_FALSE(achievements()->hasAchievementComplete());

  // Claimed entries no longer move.
  user()->setWinNum(4, kServer);
  EXPECT_EQ(achievements()->getachievementsFromUserData(), "1|1|1*2|3|1*3|3|1");
  EXPECT_EQ(received().at("users/player_1/achievements"), Variant("1|1|1*2|3|1*3|3|1"));
}

TEST_F(AchievementTest, AGoalOfZeroIsCompleteAtOnce) {
  readyAchievements(R"({"achievement": [{"id": 1, "totalNeed": 0}]})");
  EXPECT_TRUE(achievements()->hasAchievementComplete());
  EXPECT_TRUE(achievements()->setAchievementUsers(ACHIEVEMENT_WIN_1, 0, true));
  EXPECT_FALSE(achievements()->hasAchievementComplete());
}

TEST_F(AchievementTest, GroupsFollowTheirStatisticsAndCaps) {
  readyAchievements(kMany);

  struct Case {
    const char* name;
    std::function<void()> act;
    std::map<int, int> progress;
  };
  const Case kCases[] = {
      {"level 0 advances nothing", [] { user()->setCurrentLevel(0); }, {{4, 0}, {12, 0}}},
      {"level", [] { user()->setCurrentLevel(5); }, {{4, 5}, {5, 5}, {12, 5}}},
      {"a win counts a win, a streak and a play",
       [] { user()->setWinNum(1, kServer); },
       {{1, 1}, {16, 1}, {13, 1}, {19, 0}}},
      {"losses in a row",
       [] {
         user()->setLossNum(1, kServer);
         user()->setLossNum(2, kServer);
       },
       {{19, 2}, {20, 2}, {21, 2}, {16, 1}, {13, 3}}},
      {"items used when a count falls", [] { user()->setHintItemNum(1, kServer); }, {{22, 4}, {24, 4}}},
      {"a rising count uses nothing", [] { user()->setHintItemNum(9, kServer); }, {{22, 4}}},
      {"plays advance with either saving type",
       [] { user()->setTotalPlayNum(7, kLocal); },
       {{13, 7}, {15, 7}}},
      {"other statistics stay local", [] { user()->setUseItems(50, kLocal); }, {{22, 4}}},
      {"social login", [] { user()->setLoginFromFB(true); }, {{31, 1}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.act();
    for (const auto& [id, progress] : c.progress) EXPECT_EQ(progressOf(id), progress) << "id " << id;
  }
}

TEST_F(AchievementTest, ATopEntryPastItsCapStopsTheGroup) {
  readyAchievements(kWins, "1|5|0*3|100|0");
  user()->setWinNum(150, kServer);
  EXPECT_EQ(progressOf(1), 5);
  // Below the cap the whole group moves, a 64-bit statistic counting as the largest progress.
  loadProfile(R"({"money": 0})");
  readyAchievements(R"({"achievement": [{"id": 25, "totalNeed": 1}, {"id": 27, "totalNeed": 3}]})",
                    "25|0|0*27|0|0");
  user()->setMoney(5000000000, kServer);
  EXPECT_EQ(progressOf(25), 2147483647);
  EXPECT_EQ(progressOf(27), 2147483647);
}

TEST_F(AchievementTest, TheFirstBuildCatchesUpWithoutTouchingTheProfile) {
  loadProfile(R"({"winNum": 3, "totalPlayNum": 12, "itemsUse": 7, "winContinusNum": -4})");
  readyAchievements(kMany);
  EXPECT_EQ(progressOf(1), 3);
  EXPECT_EQ(progressOf(13), 12);
  EXPECT_EQ(progressOf(22), 7);
  EXPECT_EQ(progressOf(19), 4);
  EXPECT_EQ(progressOf(16), 0);
  // No statistic moved and no play was counted; the user file holds only the new progress text.
  EXPECT_EQ(user()->getTotalPlayNum(), 12);
  EXPECT_EQ(user()->getWinContinusNum(), -4);
  EXPECT_EQ(storedUser()["user"]["totalPlayNum"].GetInt(), 12);
  EXPECT_EQ(storedUser()["user"]["achievements"].GetString(), achievements()->getachievementsFromUserData());
  const std::map<std::string, Variant> leaves = received();
  EXPECT_EQ(leaves.size(), 1u);
  EXPECT_EQ(leaves.count("users/player_1/achievements"), 1u);

  // Later builds of the run do not re-drive.
  user()->setWinNum(50, kLocal);
  achievements()->init();
  EXPECT_EQ(progressOf(1), 3);
}

TEST_F(AchievementTest, DefinitionsFileIsSeededAndReplacedOnlyByCheckedDownloads) {
  readyAchievements(kWins);
  const std::string writable = env->writablePath("config/achievement.voq");
  ASSERT_TRUE(engine::FileUtils::getInstance()->isFileExist(writable));
  achievements()->setAnnouncedAchievementVersion(7);

  achievements()->setAchievementsDataConfig(R"([{"id": 1, "totalNeed": 5}, {"id": 99, "totalNeed": 1}])");
  achievements()->setAchievementsDataConfig(R"([{"id": 1, "totalNeed": 5, "rewardDiamond": -10}])");
  achievements()->setAchievementsDataConfig("not json");
  achievements()->setAchievementsDataConfig(std::string(1'000'000, '['));
  // Rewards past any the game hands out would carry money or a count to its type's end.
  achievements()->setAchievementsDataConfig(
      R"([{"id": 1, "totalNeed": 5, "rewardDiamond": 9223372036854775807}])");
  achievements()->setAchievementsDataConfig(R"([{"id": 1, "totalNeed": 5, "rewardItemHint": 2147483647}])");
  achievements()->setAchievementsDataConfig(R"([{"id": 1, "totalNeed": 5, "rewardItemRefes": 1001}])");
  achievements()->setAchievementsDataConfig(R"([{"id": 1, "totalNeed": 5, "rewardDiamond": 1000000001}])");
  EXPECT_EQ(ProfileEnv::readDataFile(writable)["achievement"].Size(), 3u);
  EXPECT_EQ(user()->getAchivementVersion(), 3);

  achievements()->setAchievementsDataConfig(R"([{"id": 2, "title": "STR_NEW", "totalNeed": 5, "more": 1,
      "rewardDiamond": 1000000000, "rewardItemAddTime": 1000}])");
  const rapidjson::Document stored = ProfileEnv::readDataFile(writable);
  ASSERT_EQ(stored["achievement"].Size(), 1u);
  EXPECT_EQ(stored["achievement"][0]["more"].GetInt(), 1);
  EXPECT_STREQ(stored["extra"].GetString(), "kept");
  // The version is adopted with its definitions, in memory and in the user file.
  EXPECT_EQ(user()->getAchivementVersion(), 7);
  EXPECT_EQ(storedUser()["user"]["versionAchiement"].GetInt(), 7);

  // The list follows at the next build.
  EXPECT_EQ(achievements()->getAchievementUsers().size(), 3u);
  achievements()->init();
  ASSERT_EQ(achievements()->getAchievementUsers().size(), 1u);
  EXPECT_EQ(achievements()->getAchievementUsers()[0].title, "STR_NEW");
}

TEST_F(AchievementTest, AStoredFileWithoutTheArrayTakesNoDownload) {
  const std::string writable = env->writablePath("config/achievement.voq");
  ProfileEnv::writeDataFile(writable, R"({"other": 1})");
  achievements()->setAnnouncedAchievementVersion(7);
  achievements()->setAchievementsDataConfig(R"([{"id": 2, "totalNeed": 5}])");
  const rapidjson::Document stored = ProfileEnv::readDataFile(writable);
  EXPECT_FALSE(stored.HasMember("achievement"));
  EXPECT_EQ(stored["other"].GetInt(), 1);
  EXPECT_EQ(user()->getAchivementVersion(), 3);
}

TEST_F(AchievementTest, DownloadedDefinitionsReplaceTheStoredOnesAndAFailedOneKeepsThem) {
  engine::settings().functionsHost = servertest::server().url();
  const std::string served = servertest::dataDir() + "/achievements.json";
  std::ofstream(served) << R"([{"id": 1, "title": "STR_SERVED", "totalNeed": 4}, {"id": 2, "totalNeed": 8}])";

  ProfileEnv::writeDataFile(env->packagedPath("config/achievement.voq"), kWins);
  achievements()->setAnnouncedAchievementVersion(9);
  achievements()->setachievementsFromUserData("1|2|0");
  achievements()->excuteSetAchievementsFromUserDataFunction();
  // Nothing is built until the reply has been handled.
  EXPECT_TRUE(achievements()->getAchievementUsers().empty());
  ASSERT_TRUE(pumpUntil([] { return !achievements()->getAchievementUsers().empty(); }));
  const std::vector<CommonAchievement> list = achievements()->getAchievementUsers();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].title, "STR_SERVED");
  EXPECT_EQ(list[0].progress, 2);
  EXPECT_EQ(user()->getAchivementVersion(), 9);

  // No definitions served (404): the stored ones stay and the list is rebuilt from them.
  std::filesystem::remove(served);
  achievements()->setAnnouncedAchievementVersion(10);
  user()->setWinNum(1, kLocal);  // something to tell the rebuilt list apart: nothing advances locally
  achievements()->setachievementsFromUserData("1|3|0");
  ASSERT_TRUE(
      pumpUntil([] { return progressOf(1) == 3 && achievements()->getAchievementUsers().size() == 2u; }));
  EXPECT_EQ(achievements()->getAchievementUsers()[1].totalNeed, 8);
  // The announced version was not adopted, so the next launch downloads again.
  EXPECT_EQ(user()->getAchivementVersion(), 9);
  engine::resetSettings();
  engine::settings().databaseHost = servertest::server().url();
}

}  // namespace
}  // namespace profile_test
