// ClassicOutsideCalls.cpp - stand-ins until the ad layer, the shop and the ads manager's
// interstitial exist: each logs what it was asked and records it.
#include "classic/ClassicOutsideCalls.h"

#include "engine/base/Log.h"

namespace ClassicOutsideCalls {

namespace {
int exitInterstitialCount = 0;
}  // namespace

Record& record() {
  static Record calls;
  return calls;
}

void openRewardedAd(engine::Node*, const std::string& kind, const std::string&, int) {
  ++record().rewardedAds;
  record().lastAdKind = kind;
  engine::log("classic: rewarded ad \"%s\" asked; the ad layer is not in this build", kind.c_str());
}

void openShop(engine::Node*, int) {
  ++record().shops;
  engine::log("classic: shop asked; the shop is not in this build");
}

void openSettings(engine::Node*, int) {
  ++record().settings;
  engine::log("classic: settings asked; the settings popup is not in this build");
}

void showInterstitial() {
  ++record().interstitials;
  engine::log("classic: interstitial asked; the ads manager has none in this build");
}

int getExitInterstitialAdsCount() { return exitInterstitialCount; }

void setExitInterstitialAdsCount(int count) { exitInterstitialCount = count; }

}  // namespace ClassicOutsideCalls
