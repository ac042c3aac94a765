// AdsManager.h - the banner, the interstitial ad and rewarded videos, with the two listeners of the
// ad service. Every completion and listener event is handed to the game thread, in arrival order,
// before a field changes or a node is touched.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "manager/BaseSingleton.h"
#include "services/admob/AdMob.h"
#include "services/admob/BannerView.h"
#include "services/admob/InterstitialAd.h"
#include "services/admob/RewardedVideo.h"

namespace engine {
class Node;
}

// What the ad layer offers the ad service: the outcome of the rewarded video it asked for.
class AdsLayerHooks {
 public:
  virtual ~AdsLayerHooks() = default;
  virtual void updateRewardWhenAdsShowSuccess() = 0;
  virtual void removeAdsLayerWhenAdsFailedorSkip() = 0;
};

class LoggingRewardedVideoListener : public services::admob::rewarded_video::PollableRewardListener {
 public:
  void OnRewarded(services::admob::rewarded_video::RewardItem reward) override;
  void OnPresentationStateChanged(services::admob::rewarded_video::PresentationState state) override;
};

class LoggingInterVideoListener : public services::admob::InterstitialAd::Listener {
 public:
  void OnPresentationStateChanged(services::admob::InterstitialAd* ad,
                                  services::admob::InterstitialAd::PresentationState state) override;
};

class AdsManager : public BaseSingleton<AdsManager> {
 public:
  // Banner states.
  enum BANNER_STATE {
    BANNER_NOT_READY = -1,
    BANNER_HIDDEN = 0,
    BANNER_SHOW_REQUESTED = 1,
    BANNER_SHOWN = 2,
    BANNER_HIDE_REQUESTED = 3,
  };

  ~AdsManager() override;

  // The Java environment of the calling thread and the activity (placeholders off the phone).
  virtual void setUpAds(void* env, void* activity);
  virtual bool getIsSetup() const { return isSetup; }
  // The layer that receives the outcome of a rewarded video; null clears the registration. Held
  // weakly: a freed layer reads as none.
  virtual void setAdsLayer(engine::Node* layer);
  virtual engine::Node* getAdsLayer() const;
  virtual bool checkCanShowAdsNow(const std::string& name) const;
  virtual void showAds(const std::string& name);
  virtual void loadAds();
  virtual void showAdsInter();
  virtual void loadInter();
  virtual void ShowBannerAds(int position);
  virtual void HideBannerAds();
  virtual void processReward(float amount);
  virtual void processFail();
  virtual void setWillGetReward(bool value) { willGetReward = value; }
  virtual bool getWillGetReward() const { return willGetReward; }
  int getShowBannerState() const { return showBannerState; }

  // A new request with the configured test devices.
  services::admob::AdRequest getAdRequest();
  services::admob::AdParent getAdParent() const { return adParent; }

  // The completion handlers, on the game thread.
  void onRewardedVideoInitialized(bool ok);
  void onRewardedVideoLoaded(bool ok);
  void onBannerInitialized(bool ok);
  void onInterstitialInitialized(bool ok);
  void onInterstitialShown(bool ok);
  void onBannerShown(bool ok);
  void onBannerHidden(bool ok);
  // The rewarded video closed (the listener's hidden state), on the game thread.
  void onRewardedVideoClosed();

 protected:
  friend class BaseSingleton<AdsManager>;
  AdsManager() = default;

 private:
  // Runs `handler(ok)` on the game thread when `future` completes; dropped if this manager is gone.
  template <typename F>
  void whenDone(const services::Future<void>& future, F handler);

  services::admob::AdRequest request;
  std::unique_ptr<services::admob::BannerView> bannerView;
  std::unique_ptr<services::admob::InterstitialAd> interstitialAd;
  bool isLoadSuccessAdmob = false;
  bool isSetup = false;
  bool willGetReward = false;
  int showBannerState = BANNER_NOT_READY;
  engine::WeakRef<engine::Node> adsLayer;

  services::admob::AdParent adParent = nullptr;
  std::unique_ptr<LoggingRewardedVideoListener> rewardedListener;
  std::unique_ptr<LoggingInterVideoListener> interstitialListener;
  // The request's arrays point into these.
  std::vector<std::string> testDevices;
  std::vector<const char*> testDevicePointers;
  std::shared_ptr<bool> lifeToken = std::make_shared<bool>(true);
};
