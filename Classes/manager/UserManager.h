// UserManager.h - the one player profile and its encrypted user file "config/user.voq".
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/TileImageTable.h"
#include "manager/AIPlayer.h"
#include "manager/Avatar.h"
#include "manager/BaseSingleton.h"
#include "manager/ServerDataType.h"

namespace services::database {
class Database;
}
namespace engine {
class Node;
}
class ChatChildListener;
class OnlineKeyValueListener;

class UserManager : public BaseSingleton<UserManager> {
 public:
  enum SAVING_TYPE {
    SAVE_LOCAL = 0,             // the user file only
    SAVE_LOCAL_AND_SERVER = 1,  // also the realtime database and the setter's side effects
  };

  ~UserManager() override;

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

  // The stake of a versus match that has started and is not settled yet, kept in the user file
  // (member "matchStake") so that a match left by any way, the process ending included, is charged
  // once at the next main menu. 0 when no match is at risk.
  int64_t getStakeAtRisk() const { return stakeAtRisk; }
  // Writes the user file; with SAVE_LOCAL_AND_SERVER then the database's "startGameFee" too.
  void setStakeAtRisk(int64_t value, SAVING_TYPE savingType);

  // Groups the setters called while it lives into one user-file write at its end; their database
  // writes follow that write, in call order. Nested groups join the outermost one.
  class FileBatch {
   public:
    explicit FileBatch(UserManager* manager);
    // The outermost group starts from `start` instead of the user file: the file is replaced whole.
    FileBatch(UserManager* manager, rapidjson::Document start);
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

   private:
    UserManager* manager;
  };

  // Readies the database handle and loads every persistent field from the user file. Always true.
  bool init();
  // Loads every persistent field from a user-file document; nothing is written.
  void readFields(const rapidjson::Document& doc);
  // The user file's document; on a first run the packaged template, copied to the writable directory.
  rapidjson::Document loadUserData();
  // Writes the document as the user file (atomically); false, logged, when the write failed.
  bool saveUserData(rapidjson::Document& doc);
  // The writable directory, then "/", then "config/user.voq".
  static std::string getUserFilePath();

  // The setters: each applies its guard, stores the field, rewrites the user file for a persistent
  // field, and with SAVE_LOCAL_AND_SERVER (or push) writes the field to the database and runs its side
  // effects on other statistics and on achievement progress.
  void setUserID(const std::string& value);
  void setUserName(const std::string& value, SAVING_TYPE savingType);
  void setDailyRewards(const std::string& value, SAVING_TYPE savingType);
  void setMoney(int64_t value, SAVING_TYPE savingType);
  void setUseDiamonds(int64_t value, SAVING_TYPE savingType);
  void setScore(int64_t value, SAVING_TYPE savingType);
  void setKeyNum(int value);
  void setAvatar(const Avatar& value, SAVING_TYPE savingType);
  void setFaceBookID(const std::string& value, bool push);
  void setOnlineKey(const std::string& value, bool push);
  void setWinNum(int64_t value, SAVING_TYPE savingType);
  void setLossNum(int64_t value, SAVING_TYPE savingType);
  void setWinContinusNum(int value, SAVING_TYPE savingType);
  void setTotalPlayNum(int value, SAVING_TYPE savingType);
  void setUseItems(int64_t value, SAVING_TYPE savingType);
  void setLoginDays(int value, SAVING_TYPE savingType);
  void setAddingTimeItemNum(int value, SAVING_TYPE savingType);
  void setHintItemNum(int value, SAVING_TYPE savingType);
  void setShuffleItemNum(int value, SAVING_TYPE savingType);
  void setCurrentLevel(int value);
  void setCurrentScore(int value);
  void setRegainAdsNum(int value);
  void setX2AdsNum(int value);
  void setCurrentlanguage(const std::string& value);
  void setSoundSetting(bool value);
  void setMusicSetting(bool value);
  void setVibrationSetting(bool value);
  void setTileSetType(TILE_SET value);
  void setCurrentDate(const std::string& value, bool push);
  void setLeaderboardListUpdateNum(int value);
  void setLoginFromFB(bool value);
  void setAchivementVersion(int value);
  void setStartGameFee(int64_t value, SAVING_TYPE savingType);
  void setAchievements(const std::string& value, SAVING_TYPE savingType);
  void setAIPlayer(const AIPlayer& player) { aiPlayer = player; }

  // One field to the realtime database at "users"/<userID>/... (or "tracking"/<userID>/money); nothing
  // while the id is empty or there is no database. Not awaited.
  void setUserDataToSever(SEVER_DATA_TYPE type, int64_t value, const std::string& text, bool unused = false);

  // ---- the player's record in the realtime database ----
  // Ids that go into a database path or a URL must be plain keys (isSafeKey); others are logged and
  // dropped. An empty id never reaches the database.

  // A new online key for this installation (kept locally), then the whole record under "users"/<id>
  // from the profile's values, one child per write. Callers set the user id to `id` first.
  void createNewUser(const std::string& id, bool unused = false);
  // The first-run REST read of "users"/<id>: a stored record is taken over, a missing one created;
  // a failed reply is sent again while at most three requests have gone out in this run.
  void getUserInfoFromServer(const std::string& id);
  // The read of "users"/<id>. With a scene: the start-up read (stake and progress text; a missing
  // record is written again under the current id). Without: the social-login read (the account
  // conflict, or the profile re-keyed to the social id and the main menu started again).
  void requestUserData(const std::string& id, engine::Node* scene);
  void removeOldUser(const std::string& id);
  // The value listener on "users"/<userID>/"onlineKey"; nothing while the id is empty.
  void registerListenerKey();
  void unRegisterListenerKey();
  // Where the online-key listener listens now; empty when it is not registered.
  const std::string& getOnlineKeyListenerPath() const { return onlineKeyListenerPath; }
  // Reads the root "versionAchiement": the stored version cancels the definitions download, another
  // one is announced to the achievements (adopted once its definitions are saved).
  void getVersionAchiement(engine::Node* scene);
  // REST requests sent in this run (the counter starts at 1).
  int getRestRequestCount() const { return restRequestCount; }

  // ---- the chat room "chatRoom1" ----
  // Listens to the room; a second call keeps the first listener (no message is delivered twice).
  void registerListenerChat();
  // Writes one message at "chatRoom1"/<key>; an empty or non-plain key writes nothing.
  void pushChat(const std::string& key, const std::string& text);
  // Removes "chatRoom1"/<key>; an empty or non-plain key removes nothing.
  void removeChat(const std::string& key);

  // The game-thread steps of the record reads (the SDK completions post them with plain copies).
  void applyStartUpRecord(int64_t stake, const std::string& progressText);
  void applyMissingStartUpRecord();
  struct StoredRecord {
    std::string key;
    std::string name;
    int64_t money = 0;
    int64_t score = 0;
    int hintItemNum = 0;
    int shuffleItemNum = 0;
    int addingTimeItemNum = 0;
    std::string achievements;
  };
  void applySocialLoginRecord(const StoredRecord& record);
  void applyNewSocialAccount();
  void applyAchievementVersion(int version);

  // Advances every achievement group from the current statistics, writing nothing but the progress
  // text (the first achievement list of a run catches up this way).
  void reDriveAchievementGroups();

  // Money from which the player's money is also kept under "tracking".
  static constexpr int64_t kTrackedMoney = 1000001;

 protected:
  friend class BaseSingleton<UserManager>;
  UserManager();

  // Steps 2 to 4 of every setter: reload the whole file, replace the one member at "user".<path>
  // (adding it, and a missing enclosing object, when the file lacks it), write the whole file back.
  void saveIntField(std::initializer_list<const char*> path, int value);
  void saveInt64Field(std::initializer_list<const char*> path, int64_t value);
  void saveBoolField(std::initializer_list<const char*> path, bool value);
  void saveStringField(std::initializer_list<const char*> path, const std::string& value);
  // Both avatar members in one cycle.
  void saveAvatarFields();

 private:
  template <typename Make>
  void saveField(std::initializer_list<const char*> path, Make makeValue);
  template <typename Make>
  void replaceMember(rapidjson::Document& doc, std::initializer_list<const char*> path, Make makeValue);

  void handleRestReply(const std::string& id, long status, const std::string& body);
  void takeOverRecord(const rapidjson::Value& record);

  void setItemCount(int& field, const char* key, SEVER_DATA_TYPE type, int value, SAVING_TYPE savingType);
  void advanceStreakGroup();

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
  int64_t useItems = 0;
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
  std::unique_ptr<ChatChildListener> chatListener;
  std::unique_ptr<OnlineKeyValueListener> onlineKeyListener;
  std::string onlineKeyListenerPath;  // where the listener was added
  int soloResult = 0;
  int64_t stakeAtRisk = 0;

  struct PendingServerWrite {
    SEVER_DATA_TYPE type;
    int64_t value;
    std::string text;
  };
  int batchDepth = 0;
  std::optional<rapidjson::Document> batchDoc;
  std::vector<PendingServerWrite> batchServerWrites;
  void writeToServer(SEVER_DATA_TYPE type, int64_t value, const std::string& text);
  int restRequestCount = 1;
  // Replies and posted steps check it, so one that outlives this profile (tests) is dropped.
  std::shared_ptr<bool> lifeToken = std::make_shared<bool>(true);
};
