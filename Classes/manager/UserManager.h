// UserManager.h - the one player profile and its encrypted user file "config/user.voq".
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "board/TileImageTable.h"
#include "manager/AIPlayer.h"
#include "manager/Avatar.h"
#include "manager/BaseSingleton.h"

namespace services::database {
class Database;
}

class UserManager : public BaseSingleton<UserManager> {
 public:
  enum SAVING_TYPE {
    SAVE_LOCAL = 0,             // the user file only
    SAVE_LOCAL_AND_SERVER = 1,  // also the realtime database and the setter's side effects
  };

  ~UserManager() override = default;

  virtual std::string getUserID() const { return userID; }
  virtual std::string getUserName() const { return userName; }
  virtual std::string getDailyRewards() const { return dailyRewards; }
  virtual int64_t getMoney() const { return money; }
  virtual int64_t getScore() const { return score; }
  virtual Avatar getAvatar() const { return avatar; }
  virtual std::string getFacebookID() const { return facebookID; }
  virtual int getWinNum() const { return static_cast<int32_t>(winNum); }
  virtual int getLossNum() const { return static_cast<int32_t>(lossNum); }
  virtual int getWinContinusNum() const { return winContinusNum; }
  virtual int getTotalPlayNum() const { return totalPlayNum; }
  virtual int getAchivementVersion() const { return achivementVersion; }
  virtual int getAddingTimeItemNum() const { return addingTimeItemNum; }
  virtual int getHintItemNum() const { return hintItemNum; }
  virtual int getShuffleItemNum() const { return shuffleItemNum; }
  virtual int getCurrentLevel() const { return currentLevel; }
  virtual int getCurrentScore() const { return currentScore; }
  virtual int getRegainAdsNum() const { return regainAdsNum; }
  virtual int getX2AdsNum() const { return x2AdsNum; }
  virtual std::string getAchievement() const { return achievements; }
  virtual std::string getCurrentLanguage() const { return currentLanguage; }
  virtual bool IsVibrationOn() const { return vibrationOn; }
  virtual bool IsSoundOn() const { return soundOn; }
  virtual bool IsMusicOn() const { return musicOn; }
  virtual TILE_SET getTileSetType() const { return tileSetType; }
  virtual std::string getGameVersion() const { return gameVersion; }
  virtual std::string getCurrentDate() const { return currentDate; }
  virtual int getLeaderboardListUpdateNum() const { return leaderboardListUpdateNum; }
  virtual bool getLoginFromFB() const { return loginFromFB; }
  virtual std::string getOnlineKey() const { return onlineKey; }
  virtual AIPlayer getAIPlayer() const { return aiPlayer; }
  virtual int64_t getStartGameFee() const { return startGameFee; }
  virtual int64_t getUseDiamonds() const { return useDiamonds; }
  virtual int64_t getUseItems() const { return useItems; }
  virtual int64_t getLoginDays() const { return loginDays; }
  virtual int getSoloResult() const { return soloResult; }
  virtual void setSoloResult(int value) { soloResult = value; }

  // Readies the database handle and loads every persistent field from the user file. Always true.
  bool init();
  // The user file's document; on a first run the packaged template, copied to the writable directory.
  rapidjson::Document loadUserData();
  // Writes the document as the user file (atomically); false, logged, when the write failed.
  bool saveUserData(rapidjson::Document& doc);
  // The writable directory, then "/", then "config/user.voq".
  static std::string getUserFilePath();

  void setUserID(const std::string& value);
  void setMoney(int64_t value, SAVING_TYPE savingType);
  void setKeyNum(int value);
  void setCurrentScore(int value);
  void setCurrentlanguage(const std::string& value);
  void setSoundSetting(bool value);
  void setAIPlayer(const AIPlayer& player) { aiPlayer = player; }

 protected:
  friend class BaseSingleton<UserManager>;
  UserManager() = default;

  // Steps 2 to 4 of every setter: reload the whole file, replace the one member at "user".<path>
  // (adding it, and a missing enclosing object, when the file lacks it), write the whole file back.
  void saveIntField(std::initializer_list<const char*> path, int value);
  void saveInt64Field(std::initializer_list<const char*> path, int64_t value);
  void saveBoolField(std::initializer_list<const char*> path, bool value);
  void saveStringField(std::initializer_list<const char*> path, const std::string& value);

 private:
  template <typename Make>
  void saveField(std::initializer_list<const char*> path, Make makeValue);

  std::string userID;
  std::string userName;
  std::string dailyRewards;
  int64_t money = 0;
  int64_t score = 0;
  int keyNum = 0;
  Avatar avatar;
  std::string facebookID;
  int64_t winNum = 0;
  int64_t lossNum = 0;
  int addingTimeItemNum = 0;
  int hintItemNum = 0;
  int shuffleItemNum = 0;
  int64_t startGameFee = 0;
  int currentLevel = -1;
  int currentScore = 1;
  int regainAdsNum = -1;
  int x2AdsNum = -1;
  std::string achievements;
  int winContinusNum = 0;
  int totalPlayNum = 0;
  int64_t useDiamonds = 0;
  int useItems = 0;
  int loginDays = 0;
  std::string currentLanguage = "vi";
  bool musicOn = true;
  bool soundOn = true;
  bool vibrationOn = true;
  TILE_SET tileSetType = TILE_SET_3D_ANIMALS;
  std::string currentDate;
  int leaderboardListUpdateNum = 0;
  std::string gameVersion;
  bool loginFromFB = false;
  std::string onlineKey;
  AIPlayer aiPlayer;
  int achivementVersion = 0;
  services::database::Database* database = nullptr;
  int soloResult = 0;
};
