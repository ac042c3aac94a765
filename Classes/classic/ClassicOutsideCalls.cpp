// ClassicOutsideCalls.cpp - the ad layer, the shop, the settings popup, the interstitial and the exit
// counter, as the classic screens call them; each call is also recorded for the screens' tests.
#include "classic/ClassicOutsideCalls.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "manager/AdsManager.h"
#include "manager/GameManager.h"
#include "ui/ScreenCalls.h"

namespace ClassicOutsideCalls {

Record& record() {
  static Record calls;
  return calls;
}

void openRewardedAd(engine::Node* owner, const std::string& kind, const std::string& value, int z) {
  ++record().rewardedAds;
  record().lastAdKind = kind;
  ScreenCalls::openRewardedAd(owner, kind, value, z);
}

void openShop(engine::Node* parent, int z) {
  ++record().shops;
  ScreenCalls::openShop(parent, z);
}

void openSettings(engine::Node* parent, int z) {
  ++record().settings;
  ScreenCalls::openSettings(parent, z);
}

void showInterstitial() {
  ++record().interstitials;
  AdsManager::getInstance()->showAdsInter();
}

int getExitInterstitialAdsCount() { return GameManager::getInstance()->getExitInterstitialAdsCount(); }

void setExitInterstitialAdsCount(int count) {
  GameManager::getInstance()->setExitInterstitialAdsCount(count);
}

}  // namespace ClassicOutsideCalls
