// LeaderboardManager.h - the cached score and money leaderboards, best first.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "manager/BaseSingleton.h"
#include "manager/CommonUserInfor.h"

class LeaderboardManager : public BaseSingleton<LeaderboardManager> {
 public:
  LeaderboardManager();
  ~LeaderboardManager() override;

  // Builds both lists from the cache file, best first. Always true.
  virtual bool init();
  // Store a reply body (a JSON array of entries) in the cache file; the lists follow at the next init.
  virtual void setScoreLeaderboardUsers(const std::string& json);
  virtual void setMoneyLeaderboardUsers(const std::string& json);
  virtual void saveUserData(rapidjson::Document& doc);

  // The cache document; the packaged copy seeds the writable one on first use.
  rapidjson::Document loadUserData();

  std::vector<CommonUserInfor> getClassicScoreLeaderboardUsers() const;
  std::vector<CommonUserInfor> getMoneyLeaderboardUsers() const;

  // Names longer than this many bytes are cut (at a character boundary) when a list is built.
  static constexpr std::size_t kMaxNameBytes = 96;

  // The picture of an entry from its avatar text ("0|3": built-in avatar 3; "<socialId>|0": the social
  // picture of that id).
  static void decodeAvatarText(const std::string& text, CommonUserInfor& user);
  // The records of one cache array ("scoreLeaderboard" reads "score", "moneyLeaderboard" "money"),
  // sorted by that number, highest first.
  static std::vector<CommonUserInfor> readList(const rapidjson::Value& root, const char* arrayName);
  // A reply is stored only when it is an array of objects with a text "name", a text "avatar" and an
  // integer `numberName`.
  static bool isWellFormedReply(const rapidjson::Value& reply, const char* numberName);

 private:
  void storeReply(const std::string& json, const char* arrayName);

  std::vector<CommonUserInfor> scoreLeaderboardUsers;
  std::vector<CommonUserInfor> moneyLeaderboardUsers;
};
