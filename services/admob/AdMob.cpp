// AdMob.cpp - ad service initialisation, behaviour and request records.
#include "services/admob/AdMob.h"

#include <atomic>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/Settings.h"
#include "services/admob/AdMobInternal.h"

namespace services::admob {

namespace {
std::mutex gMutex;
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
StandInBehaviour gBehaviour = behaviourFromSettings();
std::vector<RequestRecord> gRequests;
std::atomic<bool> gInitialized{false};
}  // namespace

namespace internal {

detail::SdkThread& adsThread() {
  static detail::SdkThread* thread = new detail::SdkThread("admob");
  return *thread;
}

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
  std::lock_guard<std::mutex> lock(gMutex);
  gRequests.push_back(std::move(record));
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
  std::lock_guard<std::mutex> lock(gMutex);
  gBehaviour = behaviour;
}

StandInBehaviour standInBehaviour() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gBehaviour;
}

std::vector<RequestRecord> recordedRequests() {
  drainForTesting();
  std::lock_guard<std::mutex> lock(gMutex);
  return gRequests;
}

void clearRecordedRequests() {
  drainForTesting();
  std::lock_guard<std::mutex> lock(gMutex);
  gRequests.clear();
}

void drainForTesting() {
  internal::adsThread().drain();
  detail::callbackThread().drain();
  internal::adsThread().drain();
}

}  // namespace services::admob
