// AdMob.h - stand-in for the ad service: initialisation, the ad request, and the choices a test
// (or the desktop setting) makes about fill, failure and reward. Every future of the ads
// completes, and every listener fires, on the ads SDK thread.
#pragma once

#include <string>
#include <vector>

#include "services/app/App.h"
#include "services/app/Future.h"

namespace services::admob {

enum AdMobError {
  kAdMobErrorNone = 0,
  kAdMobErrorUninitialized,
  kAdMobErrorAlreadyInitialized,
  kAdMobErrorLoadInProgress,
  kAdMobErrorInternalError,
  kAdMobErrorInvalidRequest,
  kAdMobErrorNetworkError,
  kAdMobErrorNoFill,
  kAdMobErrorNoWindowToken,
};

enum InitResult { kInitResultSuccess = 0, kInitResultFailedMissingDependency };

InitResult Initialize(const App& app, const char* admobAppId);
bool IsInitialized();
// Ends the ad service; the next Initialize starts it again (tests use it between cases).
void Terminate();

// The activity on the phone; a placeholder on the desktop.
using AdParent = void*;

enum AdSizeType { kAdSizeStandard = 0 };
struct AdSize {
  AdSizeType ad_size_type = kAdSizeStandard;
  int width = 0;
  int height = 0;
};

enum Gender { kGenderUnknown = 0, kGenderMale, kGenderFemale };
enum ChildDirectedTreatmentState {
  kChildDirectedTreatmentStateUnknown = 0,
  kChildDirectedTreatmentStateNotTagged,
  kChildDirectedTreatmentStateTagged,
};

struct KeyValuePair {
  const char* key;
  const char* value;
};

struct AdRequest {
  const char** test_device_ids = nullptr;
  unsigned int test_device_id_count = 0;
  const char** keywords = nullptr;
  unsigned int keyword_count = 0;
  const KeyValuePair* extras = nullptr;
  unsigned int extras_count = 0;
  int birthday_day = 0;
  int birthday_month = 0;
  int birthday_year = 0;
  Gender gender = kGenderUnknown;
  ChildDirectedTreatmentState tagged_for_child_directed_treatment = kChildDirectedTreatmentStateUnknown;
};

// What the stand-in does; the default is the desktop's: everything initialises, fills and rewards.
struct StandInBehaviour {
  bool initializeSucceeds = true;
  bool bannerFills = true;
  bool interstitialFills = true;
  bool rewardedFills = true;
  bool showSucceeds = true;
  bool rewards = true;  // a shown rewarded video earns its reward
  float rewardAmount = 1.0f;
  std::string rewardType = "coins";
};
void setStandInBehaviour(const StandInBehaviour& behaviour);
StandInBehaviour standInBehaviour();

// One ad load as the stand-in received it.
struct RequestRecord {
  std::string kind;  // "banner", "interstitial" or "rewarded"
  std::string adUnit;
  std::vector<std::string> testDevices;
};
std::vector<RequestRecord> recordedRequests();  // waits for pending calls first
void clearRecordedRequests();
// Blocks until every ad call made so far has been handled and its callbacks have run.
void drainForTesting();

}  // namespace services::admob
