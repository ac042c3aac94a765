// AdsManager.cpp - ad set-up, loading and showing, and the routing of a rewarded video's outcome.
#include "manager/AdsManager.h"

#include <cstdio>

#include "engine/platform/GameThread.h"
#include "engine/platform/Settings.h"
#include "engine/scene/Node.h"
#include "services/app/App.h"

namespace admob = services::admob;
namespace rewarded = services::admob::rewarded_video;

namespace {

// Success takes both a completed future and error code 0; a pending or invalid future counts as
// failure.
bool succeeded(const services::Future<void>& future) {
  return future.status() == services::kFutureStatusComplete && future.error() == 0;
}

// An invalid future carries no result to read, so fixed values (-1 and an empty message) are
// printed for it instead of its own error code and text.
void printFailure(const services::Future<void>& future) {
  if (future.status() == services::kFutureStatusInvalid) {
    std::printf("ERROR: Action failed with error code -1 and message \"\".\n");
  } else {
    std::printf("ERROR: Action failed with error code %d and message \"%s\".\n", future.error(),
                future.error_message());
  }
  std::printf("WARNING: Is your Rewarded Video ad unit ID correct?\n");
  std::printf("Ensure kRewardedVideoAdUnit is set to your own Rewarded Video ad unit ID.\n");
}

// Gives null both for no layer and for a layer that doesn't implement AdsLayerHooks, so callers
// need just one check before reporting an outcome.
AdsLayerHooks* hooksOf(engine::Node* layer) { return dynamic_cast<AdsLayerHooks*>(layer); }

}  // namespace

void LoggingRewardedVideoListener::OnRewarded(rewarded::RewardItem reward) {
  std::printf("Rewarding user with %f %s.\n", reward.amount, reward.reward_type.c_str());
  // Only raises the flag. The layer hears of the reward once the video has closed, when
  // onRewardedVideoClosed reads the flag; this event must therefore be queued before the hidden
  // one.
  engine::postToGameThread([] { AdsManager::getInstance()->setWillGetReward(true); });
}

void LoggingRewardedVideoListener::OnPresentationStateChanged(rewarded::PresentationState state) {
  std::printf("Rewarded video PresentationState has changed to %d.\n", static_cast<int>(state));
  // The hidden state means the video has left the screen; other states are just logged.
  if (state != rewarded::kPresentationStateHidden) return;
  std::printf("reload video ads\n");
  engine::postToGameThread([] { AdsManager::getInstance()->onRewardedVideoClosed(); });
}

void LoggingInterVideoListener::OnPresentationStateChanged(admob::InterstitialAd*,
                                                           admob::InterstitialAd::PresentationState state) {
  if (state != admob::InterstitialAd::kPresentationStateHidden) return;
  std::printf("reload video ads\n");
  // Closing the interstitial is the moment to fetch its successor, so the next showAdsInter has an
  // ad to show.
  engine::postToGameThread([] { AdsManager::getInstance()->loadInter(); });
}

AdsManager::~AdsManager() {
  // The ad service must stop calling our listeners before they go.
  if (rewardedListener) rewarded::SetListener(nullptr);
  // interstitialListener is declared after interstitialAd and so is destroyed first; without this
  // call the ad would briefly hold a pointer to a freed listener.
  if (interstitialAd) interstitialAd->SetListener(nullptr);
}

template <typename F>
void AdsManager::whenDone(const services::Future<void>& future, F handler) {
  // The weak token expires with the manager. It is tested on the game thread just before the
  // handler runs, so a completion that outlives the manager never touches `this`.
  const std::weak_ptr<bool> alive = lifeToken;
  future.OnCompletion([this, alive, handler](const services::Future<void>& done) {
    // The outcome is reduced to a bool here, so the queued task doesn't have to carry the future
    // along.
    const bool ok = succeeded(done);
    engine::postToGameThread([this, alive, handler, ok] {
      if (!alive.expired()) (this->*handler)(ok);
    });
  });
}

admob::AdRequest AdsManager::getAdRequest() {
  // The device list is copied once, on the first call that finds any configured. Later calls leave
  // both vectors alone, because changing the strings would invalidate the c_str pointers that
  // earlier requests still hold.
  if (testDevices.empty() && !engine::settings().adTestDevices.empty()) {
    testDevices = engine::settings().adTestDevices;
    for (const std::string& device : testDevices) testDevicePointers.push_back(device.c_str());
  }
  admob::AdRequest fresh;
  fresh.test_device_ids = testDevicePointers.empty() ? nullptr : testDevicePointers.data();
  fresh.test_device_id_count = static_cast<unsigned int>(testDevicePointers.size());
  return fresh;
}

void AdsManager::setUpAds(void* env, void* activity) {
  services::App* app = services::App::GetInstance();
  // An existing App instance is reused; one is created only when the process has none yet.
  if (app == nullptr) app = services::App::Create(services::AppOptions(), env, activity);
  adParent = activity;
  const engine::Settings& settings = engine::settings();
  admob::Initialize(*app, settings.adAppId.c_str());
  // Kept in a field because onInterstitialInitialized uses it for the first interstitial load;
  // later loads build their own request.
  request = getAdRequest();

  const services::Future<void> rewardedInit = rewarded::Initialize();
  whenDone(rewardedInit, &AdsManager::onRewardedVideoInitialized);
  rewardedInit.OnCompletion([](const services::Future<void>& done) {
    if (succeeded(done)) {
      std::printf("init rewarded video success.\n");
    } else {
      std::printf("init rewarded video failed.\n");
      printFailure(done);
    }
  });
  isSetup = true;

  bannerView = std::make_unique<admob::BannerView>();
  // Until this completes the state stays BANNER_NOT_READY, so ShowBannerAds and HideBannerAds do
  // nothing.
  whenDone(bannerView->Initialize(adParent, settings.adBannerUnit.c_str(),
                                  admob::AdSize{admob::kAdSizeStandard, 320, 50}),
           &AdsManager::onBannerInitialized);

  interstitialAd = std::make_unique<admob::InterstitialAd>();
  whenDone(interstitialAd->Initialize(adParent, settings.adInterstitialUnit.c_str()),
           &AdsManager::onInterstitialInitialized);
}

void AdsManager::setAdsLayer(engine::Node* layer) { adsLayer = engine::WeakRef<engine::Node>(layer); }

engine::Node* AdsManager::getAdsLayer() const { return adsLayer.get(); }

bool AdsManager::checkCanShowAdsNow(const std::string&) const { return isLoadSuccessAdmob; }

void AdsManager::showAds(const std::string&) {
  rewarded::Show(adParent);
  // The loaded video is used up by showing it. checkCanShowAdsNow answers false until
  // onRewardedVideoLoaded reports the next one.
  isLoadSuccessAdmob = false;
}

void AdsManager::loadAds() {
  const services::Future<void> load =
      rewarded::LoadAd(engine::settings().adRewardedUnit.c_str(), getAdRequest());
  load.OnCompletion([](const services::Future<void>& done) {
    if (succeeded(done)) {
      std::printf("Loading rewarded video completed successfully.\n");
    } else {
      std::printf("Loading rewarded video failed.\n");
      printFailure(done);
    }
  });
  // This completion raises the flag behind checkCanShowAdsNow; the one above just logs.
  whenDone(load, &AdsManager::onRewardedVideoLoaded);
}

void AdsManager::showAdsInter() {
  if (!interstitialAd) return;
  whenDone(interstitialAd->Show(), &AdsManager::onInterstitialShown);
}

void AdsManager::loadInter() {
  if (!interstitialAd) return;
  interstitialAd->LoadAd(getAdRequest());
}

void AdsManager::ShowBannerAds(int position) {
  // Accepts a request only from the settled hidden state, so a show or hide still under way can't
  // be overlapped by another. Position 0 means bottom right, any other value the bottom edge.
  if (showBannerState != BANNER_HIDDEN || !bannerView) return;
  bannerView->MoveTo(position == 0 ? admob::BannerView::kPositionBottomRight
                                   : admob::BannerView::kPositionBottom);
  whenDone(bannerView->Show(), &AdsManager::onBannerShown);
  showBannerState = BANNER_SHOW_REQUESTED;
}

void AdsManager::HideBannerAds() {
  // A hide asked for while the show is still pending is dropped, not remembered; the caller has to
  // ask again once the banner is shown.
  if (showBannerState != BANNER_SHOWN || !bannerView) return;
  whenDone(bannerView->Hide(), &AdsManager::onBannerHidden);
  showBannerState = BANNER_HIDE_REQUESTED;
}

void AdsManager::processReward(float amount) {
  // Cleared before the layer is told, so this reward can't be counted again for the next video.
  // The amount goes no further than the log line.
  willGetReward = false;
  std::printf("dmdmmmmh %f\n", amount);
  if (AdsLayerHooks* hooks = hooksOf(adsLayer.get())) hooks->updateRewardWhenAdsShowSuccess();
}

void AdsManager::processFail() {
  if (AdsLayerHooks* hooks = hooksOf(adsLayer.get())) hooks->removeAdsLayerWhenAdsFailedorSkip();
}

void AdsManager::onRewardedVideoInitialized(bool ok) {
  if (!ok) return;  // rewarded videos stay unavailable for the process
  auto listener = std::make_unique<LoggingRewardedVideoListener>();
  // The new listener is registered before the field takes it over, since that assignment frees any
  // earlier listener. Loading starts last, with the listener already in place.
  rewarded::SetListener(listener.get());
  rewardedListener = std::move(listener);
  loadAds();
}

void AdsManager::onRewardedVideoLoaded(bool ok) {
  // A failed load leaves the flag as it was and starts no retry here.
  if (ok) isLoadSuccessAdmob = true;
}

void AdsManager::onBannerInitialized(bool ok) {
  if (ok) showBannerState = BANNER_HIDDEN;
}

void AdsManager::onInterstitialInitialized(bool ok) {
  if (!ok || !interstitialAd) return;
  auto listener = std::make_unique<LoggingInterVideoListener>();
  interstitialAd->SetListener(listener.get());
  // As with the rewarded listener, the ad gets the new pointer before the old object can be freed.
  interstitialListener = std::move(listener);
  interstitialAd->LoadAd(request);
}

void AdsManager::onInterstitialShown(bool ok) {
  // After a successful show the reload comes from the listener's hidden event; after a failed one
  // it is requested here.
  if (!ok) loadInter();
}

void AdsManager::onBannerShown(bool ok) {
  if (!ok) {
    // Back to hidden, so a later ShowBannerAds can try again.
    showBannerState = BANNER_HIDDEN;
    return;
  }
  // An ad is requested after every successful show, so a banner that was hidden and shown again
  // gets a new one.
  if (bannerView) bannerView->LoadAd(getAdRequest());
  showBannerState = BANNER_SHOWN;
}

// A failed hide returns to shown, which lets HideBannerAds be called again.
void AdsManager::onBannerHidden(bool ok) { showBannerState = ok ? BANNER_HIDDEN : BANNER_SHOWN; }

void AdsManager::onRewardedVideoClosed() {
  // The next video is requested before the outcome is reported, so loading is already under way
  // when the layer reacts. A video closed without a reward event takes the processFail path.
  loadAds();
  if (willGetReward) {
    processReward(1.0f);
  } else {
    processFail();
  }
}
