// ClassicOutsideCalls.h - the classic screens' calls into parts of the game built elsewhere: the
// rewarded-ad layer, the shop, the settings popup, the interstitial ad and the process-wide
// exit-interstitial counter.
//
// Each screen goes through these; the ad layer and the shop are stand-ins until they exist.
#pragma once

#include <string>

namespace engine {
class Node;
}

namespace ClassicOutsideCalls {

// The rewarded-ad layer for `owner` with its two parameters, added to the owner at `z`.
void openRewardedAd(engine::Node* owner, const std::string& kind, const std::string& value, int z);
// The shop popup, added to `parent` at `z`.
void openShop(engine::Node* parent, int z);
// The settings popup, added to `parent` at `z`.
void openSettings(engine::Node* parent, int z);
// An interstitial ad, not awaited.
void showInterstitial();
// The exit-interstitial counter: 0 at start, never saved.
int getExitInterstitialAdsCount();
void setExitInterstitialAdsCount(int count);

// What the stand-ins have been asked, for tests.
struct Record {
  int rewardedAds = 0;
  std::string lastAdKind;
  int shops = 0;
  int settings = 0;
  int interstitials = 0;
};
Record& record();

}  // namespace ClassicOutsideCalls
