// AchievementManager.h - achievement definitions merged with the player's progress and claims.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "manager/BaseSingleton.h"

// Keys both a definition and the player's progress entry. Each run of ids is advanced by one statistic.
enum ACHIEVEMENT_ID : int {
  ACHIEVEMENT_WIN_1 = 1,  // 1-3: versus wins
  ACHIEVEMENT_WIN_2,
  ACHIEVEMENT_WIN_3,
  ACHIEVEMENT_LEVEL_1,  // 4-12: classic level reached
  ACHIEVEMENT_LEVEL_2,
  ACHIEVEMENT_LEVEL_3,
  ACHIEVEMENT_LEVEL_4,
  ACHIEVEMENT_LEVEL_5,
  ACHIEVEMENT_LEVEL_6,
  ACHIEVEMENT_LEVEL_7,
  ACHIEVEMENT_LEVEL_8,
  ACHIEVEMENT_LEVEL_9,
  ACHIEVEMENT_PLAY_1,  // 13-15: games played
  ACHIEVEMENT_PLAY_2,
  ACHIEVEMENT_PLAY_3,
  ACHIEVEMENT_WIN_STREAK_1,  // 16-18: versus wins in a row
  ACHIEVEMENT_WIN_STREAK_2,
  ACHIEVEMENT_WIN_STREAK_3,
  ACHIEVEMENT_LOSS_STREAK_1,  // 19-21: versus losses in a row
  ACHIEVEMENT_LOSS_STREAK_2,
  ACHIEVEMENT_LOSS_STREAK_3,
  ACHIEVEMENT_ITEM_1,  // 22-24: support items used
  ACHIEVEMENT_ITEM_2,
  ACHIEVEMENT_ITEM_3,
  ACHIEVEMENT_MONEY_1,  // 25-27: money held
  ACHIEVEMENT_MONEY_2,
  ACHIEVEMENT_MONEY_3,
  ACHIEVEMENT_SPENT_1,  // 28-30: money spent
  ACHIEVEMENT_SPENT_2,
  ACHIEVEMENT_SPENT_3,
  ACHIEVEMENT_SOCIAL_LOGIN,  // 31: logged in through the social network
  ACHIEVEMENT_LOGIN_DAY_1,   // 32-35: days on which the game was started
  ACHIEVEMENT_LOGIN_DAY_2,
  ACHIEVEMENT_LOGIN_DAY_3,
  ACHIEVEMENT_LOGIN_DAY_4,
  ACHIEVEMENT_FIRST = ACHIEVEMENT_WIN_1,
  ACHIEVEMENT_LAST = ACHIEVEMENT_LOGIN_DAY_4,
};

// The statistics that advance achievements, one group of ids each.
enum class AchievementGroup {
  Wins,
  Level,
  Plays,
  WinningStreak,
  LosingStreak,
  ItemsUsed,
  Money,
  MoneySpent,
  SocialLogin,
  LoginDays,
};

// One entry of the merged list.
struct CommonAchievement {
  int id = 0;
  std::string title;        // text key
  std::string description;  // text key
  int totalNeed = 0;
  int64_t rewardDiamond = 0;
  int rewardItemAddTime = 0;
  int rewardItemRefes = 0;
  int rewardItemHint = 0;
  int progress = 0;
  bool claimed = false;
};

// The player's entry for one achievement.
struct CommonAchievementFromUserData {
  int id = 0;
  int progress = 0;
  bool claimed = false;

  bool operator==(const CommonAchievementFromUserData&) const = default;
};

using AchievementEntries = std::map<int, CommonAchievementFromUserData>;

class AchievementManager : public BaseSingleton<AchievementManager> {
 public:
  AchievementManager();
  ~AchievementManager() override;

  // Builds the list from the definitions file and the player's entries; re-drives the groups from the
  // profile's statistics when the profile holds no progress text yet. Always true.
  virtual bool init();
  // Replaces the stored definitions with a downloaded JSON array, when it passes the checks.
  virtual void setAchievementsDataConfig(const std::string& json);
  virtual void saveAchievementDataConfig(rapidjson::Document& doc);

  rapidjson::Document loadAchievementDataConfig();

  // Keeps the progress text; once the user data is ready also applies it and rebuilds the list.
  void setachievementsFromUserData(const std::string& text);
  std::string getachievementsFromUserData() const;
  // Replaces the entries with another account's text (no merge) and rebuilds the list.
  void adoptProgressText(const std::string& text);
  // Records progress (claimed false) or a claim (claimed true) and saves the progress text. False when
  // nothing changed: no entry, progress not raised, already claimed, or a claim before completion.
  bool setAchievementUsers(ACHIEVEMENT_ID id, int value, bool claimed);
  // The player's entry, or null when there is none (also before the entries exist).
  const CommonAchievementFromUserData* getAchivementData(ACHIEVEMENT_ID id) const;
  std::vector<CommonAchievement> getAchievementUsers() const;
  bool hasAchievementComplete() const;
  void setNeedToDownAchiementConfig(bool need);
  bool getNeedToDownAchiementConfig() const { return needToDownAchiementConfig; }
  void excuteSetAchievementsFromUserDataFunction();

  // The version the database announces for the definitions; the profile adopts it only once the
  // definitions of that version were downloaded and saved, so a failed download is retried.
  void setAnnouncedAchievementVersion(int version);
  int getAnnouncedAchievementVersion() const { return announcedVersion; }

  // Advances one group's ids with a statistic (for the losing streak: the length of the streak).
  void advanceGroup(AchievementGroup group, int64_t statistic);

  // Reads a progress text ("id|progress|claimed" joined by '*'), skipping malformed and repeated entries.
  static AchievementEntries parseProgressText(const std::string& text);
  // Per id the higher progress, claimed when either is claimed.
  static AchievementEntries mergeProgress(const AchievementEntries& a, const AchievementEntries& b);
  // Writes entries in ascending id; no entries give the empty text.
  static std::string writeProgressText(const AchievementEntries& entries);
  // The definitions of a document's "achievement" array; non-objects are skipped, missing members read 0.
  static std::vector<CommonAchievement> parseDefinitions(const rapidjson::Value& root);
  // A downloaded array is taken only when every element is an object with a known id, a totalNeed of
  // at least 1 and no negative reward.
  static bool checkDownloadedDefinitions(const rapidjson::Value& array);

 private:
  void buildList(const rapidjson::Value& root);
  void reDriveFromProfile();
  void downloadDefinitions();
  void saveProgressText();

  std::vector<CommonAchievement> achievements;
  std::unique_ptr<AchievementEntries> achievementsFromUserData;
  bool needToDownAchiementConfig = true;
  bool userDataReady = false;
  std::string userData;
  int announcedVersion = -1;  // -1: nothing announced that differs from the stored version
};
