// AdMob.cpp - ad service initialisation, behaviour and request records.
#include "services/admob/AdMob.h"

#include <atomic>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/Settings.h"
#include "services/admob/AdMobInternal.h"

namespace services::admob {

namespace {
// Starts from the build's settings; tests replace it with setStandInBehaviour.
StandInBehaviour behaviourFromSettings() {
  StandInBehaviour behaviour;
  const engine::Settings& settings = engine::settings();
  behaviour.bannerFills = settings.adsStandInFills;
  behaviour.interstitialFills = settings.adsStandInFills;
  behaviour.rewardedFills = settings.adsStandInFills;
  behaviour.rewards = settings.adsStandInRewards;
  return behaviour;
}

// The ads thread and the state it writes, in one object: the thread is stopped and joined (its
// queue run out) before any of the state goes, at the end of the process too.
struct AdsStandIn {
  AdsStandIn() : behaviour(behaviourFromSettings()) {
    // Made first, so it is still there while the last ads tasks post their completions.
    detail::callbackThread();
  }
  ~AdsStandIn() { thread.stop(); }
  AdsStandIn(const AdsStandIn&) = delete;
  AdsStandIn& operator=(const AdsStandIn&) = delete;

  std::mutex mutex;
  StandInBehaviour behaviour;
  std::vector<RequestRecord> requests;
  detail::SdkThread thread{"admob"};
};

AdsStandIn& standIn() {
  static AdsStandIn instance;
  return instance;
}

std::atomic<bool> gInitialized{false};
}  // namespace

namespace internal {

detail::SdkThread& adsThread() { return standIn().thread; }

std::vector<std::string> testDevicesOf(const AdRequest& request) {
  std::vector<std::string> devices;
  for (unsigned int i = 0; i < request.test_device_id_count && request.test_device_ids != nullptr; ++i) {
    if (request.test_device_ids[i] != nullptr) {
      devices.emplace_back(request.test_device_ids[i]);
    }
  }
  return devices;
}

void recordRequest(const char* kind, const std::string& adUnit, std::vector<std::string> testDevices) {
  RequestRecord record{kind, adUnit, std::move(testDevices)};
  engine::log("admob: %s load for %s with %zu test device(s)", kind, adUnit.c_str(),
              record.testDevices.size());
  AdsStandIn& ads = standIn();
  std::lock_guard<std::mutex> lock(ads.mutex);
  ads.requests.push_back(std::move(record));
}

}  // namespace internal

InitResult Initialize(const App& /*app*/, const char* admobAppId) {
  gInitialized = true;
  engine::log("admob: initialised for %s", admobAppId ? admobAppId : "(none)");
  return kInitResultSuccess;
}

bool IsInitialized() { return gInitialized; }

void Terminate() {
  internal::adsThread().drain();
  gInitialized = false;
}

void setStandInBehaviour(const StandInBehaviour& behaviour) {
  AdsStandIn& ads = standIn();
  std::lock_guard<std::mutex> lock(ads.mutex);
  ads.behaviour = behaviour;
}

StandInBehaviour standInBehaviour() {
  AdsStandIn& ads = standIn();
  std::lock_guard<std::mutex> lock(ads.mutex);
  return ads.behaviour;
}

std::vector<RequestRecord> recordedRequests() {
  drainForTesting();
  AdsStandIn& ads = standIn();
  std::lock_guard<std::mutex> lock(ads.mutex);
  return ads.requests;
}

void clearRecordedRequests() {
  drainForTesting();
  AdsStandIn& ads = standIn();
  std::lock_guard<std::mutex> lock(ads.mutex);
  ads.requests.clear();
}

void drainForTesting() {
  internal::adsThread().drain();
  detail::callbackThread().drain();
  internal::adsThread().drain();
}

}  // namespace services::admob
