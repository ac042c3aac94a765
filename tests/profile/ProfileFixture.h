// ProfileFixture.h - a fresh profile per test: temporary folders, a user file built from a base record
// with a few members changed, a fresh achievement store, a count of user-file writes and an empty
// database tree on the local server.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "ProfileEnv.h"
#include "manager/AchievementManager.h"
#include "manager/UserManager.h"
#include "support/LocalServerFixture.h"
#include "support/ScopedInstance.h"

namespace profile_test {

// Counts the complete writes of one file (the rename that ends every atomic write).
class CountingFiles : public engine::FileUtils {
 public:
  explicit CountingFiles(int* writes) : writes(writes) {}

 protected:
  bool replaceFile(const std::string& from, const std::string& to) override {
    if (to == UserManager::getUserFilePath()) ++*writes;
    return engine::FileUtils::replaceFile(from, to);
  }

 private:
  int* writes;
};

// The record every test starts from; `player_1` is the database key.
constexpr const char* kBaseUser = R"({"user": {
  "userID": "player_1", "name": "Anna", "dailyRewards": "", "money": 500, "score": 100, "keyNum": 2,
  "facebookID": "", "winNum": 3, "lossNum": 2, "addingTimeItemNum": 5, "hintItemNum": 5, "shuffleItemNum": 5,
  "classic": {"currentLevel": 4, "currentScore": 10},
  "regainAdsNum": 3, "x2AdsNum": 3,
  "gameSettings": {"currentLanguage": "en", "isVibrationOn": true, "isSoundOn": true, "isMusicOn": true,
                   "tileSetType": 1},
  "gameVersion": "1", "currentDate": "2026-12-01", "leaderboardListUpdateNum": 0,
  "avatar": {"isAvatarFbEnable": false, "id": 2},
  "onlinekey": "K1", "versionAchiement": 3, "totalPlayNum": 5, "winContinusNum": 0, "diamondSpent": 0,
  "itemsUse": 7, "loginDays": 2, "untouched": "kept"}})";

class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::FileUtils::setDelegate(std::make_unique<CountingFiles>(&fileWrites));
    env = std::make_unique<ProfileEnv>();
    achievementScope.emplace();  // a fresh store, made on first use
    loadProfile("{}");
    servertest::removeNodes({"users", "tracking"});
  }
  void TearDown() override {
    servertest::flushGameDatabase();
    env.reset();
    engine::FileUtils::setDelegate(std::make_unique<engine::FileUtils>());
  }

  // Writes the base record with the members of `overrides` (an object of "user" members) replaced,
  // then reads it into the profile. Resets the write count.
  void loadProfile(const char* overrides) {
    rapidjson::Document doc;
    doc.Parse(kBaseUser);
    rapidjson::Document changes;
    changes.Parse(overrides);
    for (auto& m : changes.GetObject()) {
      rapidjson::Value& user = doc["user"];
      user.RemoveMember(m.name.GetString());
      user.AddMember(rapidjson::Value(m.name, doc.GetAllocator()),
                     rapidjson::Value(m.value, doc.GetAllocator()), doc.GetAllocator());
    }
    std::filesystem::create_directories(env->writable + "/config");
    JsonManager::getInstance()->writeJsonToFile(doc, UserManager::getUserFilePath());
    user()->init();
    user()->setLoginFromFB(false);
    fileWrites = 0;
  }

  // Stores definitions as the packaged achievement file and builds the list with `progressText` as the
  // player's stored progress (the profile's own text stays empty, so the first build re-drives).
  void readyAchievements(const char* definitions, const std::string& progressText = "") {
    ProfileEnv::writeDataFile(env->packagedPath("config/achievement.voq"), definitions);
    achievements()->setNeedToDownAchiementConfig(false);
    achievements()->setachievementsFromUserData(progressText);
    achievements()->excuteSetAchievementsFromUserDataFunction();
  }

  // What the server received since the last clear, after the profile's writes have arrived.
  std::map<std::string, services::Variant> received() {
    servertest::flushGameDatabase();
    return servertest::leavesUnder({"users", "tracking"});
  }

  rapidjson::Document storedUser() { return ProfileEnv::readDataFile(UserManager::getUserFilePath()); }

  static UserManager* user() { return UserManager::getInstance(); }
  static AchievementManager* achievements() { return AchievementManager::getInstance(); }

  int fileWrites = 0;
  std::unique_ptr<ProfileEnv> env;
  std::optional<ScopedInstance<AchievementManager>> achievementScope;
};

}  // namespace profile_test
