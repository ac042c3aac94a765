// GameManager.h - state of the whole game: the configuration (shop offers, bots, opponent names), the
// registry of the scene that runs now, the active time, the exit-interstitial counter and the serial
// download queue of social-network pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "manager/BaseSingleton.h"
#include "manager/CommonUserInfor.h"

namespace engine {
class Scene;
}

// One shop offer of the configuration.
struct IAPConfig {
  int rewardSupportItemNum = 0;
  int64_t rewardMoney = 0;
  int64_t actualRewardMoney = 0;
  int realPrice = 0;
  int64_t gamePrice = 0;
  float salePercent = 0.0f;
  bool isBigSale = false;
};

class GameManager : public BaseSingleton<GameManager> {
 public:
  ~GameManager() override = default;

  // Reads "config/gameconfig.voq" once: appends its offers, bots and opponent names.
  virtual void init();
  virtual std::vector<IAPConfig> getIAPConfigs() const { return iapConfigs; }
  virtual void setIAPConfigs(const std::vector<IAPConfig>& configs) { iapConfigs = configs; }
  virtual int getExitInterstitialAdsCount() const { return exitInterstitialAdsCount; }
  virtual void setExitInterstitialAdsCount(int count) { exitInterstitialAdsCount = count; }
  virtual int64_t getActiveTime() const { return activeTime; }
  virtual void setActiveTime(int64_t seconds) { activeTime = seconds; }
  virtual std::vector<CommonUserInfor> getFacebookAIers() const { return facebookAIers; }
  virtual void setFacebookAIers(const std::vector<CommonUserInfor>& bots) { facebookAIers = bots; }
  virtual std::vector<std::string> getAINames() const { return aiNames; }
  virtual void setAINames(const std::vector<std::string>& names) { aiNames = names; }
  virtual std::vector<std::string> getFbIDsQueue() const { return fbIDsQueue; }

  // Registers the scene that runs now or is about to run; null is ignored and keeps the old one.
  // The scene graph owns the scene: the registry neither retains nor releases it.
  void setCurrentScene(engine::Scene* scene);
  // The registered scene, or null before the first registration and once that scene is gone
  // (a scene that does not register may have replaced it). Callers test its type.
  engine::Scene* getCurrentScene() const;

  // The Java part's network reports, on the game thread: the registered scene, when it is a
  // BaseScene, hides (connected) or shows (lost) its failed-connection popup.
  virtual void callbackOnConnect();
  virtual void callbackOnDisconnect();

  // The end of a social login: the read of the record under the player's social id.
  void loginSuccess();

  // Queues the pictures of both cached leaderboards (each social id once) and starts the download.
  void downloadAvatarsForLeaderboards();
  // Queues one picture (duplicates included) and starts the download when none is under way.
  void addNewAvatarNeedToDown(const std::string& id);
  // Downloads the first queued picture; the queue moves on when its reply has been handled.
  void downloadAvatarsFunc();
  bool isDownloadingAvatars() const { return isDownloading; }

  // The picture cache: the writable directory, "/avatars/", the id and ".png".
  static std::string getAvatarFolder();
  static std::string getAvatarPath(const std::string& id);
  // One picture request for a social id: GET <picture host>/<id>/picture?type=square. On the game
  // thread, a reply with status 200 whose body decodes as an image is saved as an RGB PNG at the
  // id's cache path; then `done` runs with whether a picture was saved. An id that is no plain key
  // sends nothing and `done` runs at once with false. The picture queue and the social login both
  // use it; `done` is dropped once `ownerAlive` says false.
  static void requestSocialPicture(const std::string& id, std::function<bool()> ownerAlive,
                                   std::function<void(bool saved)> done);

 protected:
  friend class BaseSingleton<GameManager>;
  GameManager();

 private:
  void finishFirstDownload();

  std::vector<IAPConfig> iapConfigs;
  int exitInterstitialAdsCount = 0;
  int64_t activeTime = 0;
  // Weak: a freed scene reads as null instead of a dangling pointer.
  engine::WeakRef<engine::Scene> currentScene;
  std::vector<std::string> fbIDsQueue;
  bool isDownloading = false;
  std::vector<CommonUserInfor> facebookAIers;
  std::vector<std::string> aiNames;
  // Replies check it, so a reply that outlives this manager (a test swapping managers) is dropped.
  std::shared_ptr<bool> lifeToken = std::make_shared<bool>(true);
};
