// AdMobInternal.h - what the ad kinds share: the ads SDK thread, the behaviour, request records.
#pragma once

#include "services/admob/AdMob.h"
#include "services/app/SdkThread.h"

namespace services::admob::internal {

detail::SdkThread& adsThread();
// Copied when a load is asked for: the request's arrays belong to the caller.
std::vector<std::string> testDevicesOf(const AdRequest& request);
void recordRequest(const char* kind, const std::string& adUnit, std::vector<std::string> testDevices);

// Completes `promise` on the ads thread with the error, or success when `error` is 0.
inline void finish(detail::Promise<void>& promise, int error, const char* message) {
  if (error == kAdMobErrorNone) {
    promise.succeed();
  } else {
    promise.fail(error, message);
  }
}

}  // namespace services::admob::internal
