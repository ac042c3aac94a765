// ClassicOutsideCalls.cpp - the calls into the ads manager, the game manager's exit counter and the
// settings popup; stand-ins that log and record until the ad layer and the shop exist.
#include "classic/ClassicOutsideCalls.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "manager/AdsManager.h"
#include "manager/GameManager.h"
#include "ui/SettingsLayer.h"

namespace ClassicOutsideCalls {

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

void openSettings(engine::Node* parent, int z) {
  ++record().settings;
  if (parent == nullptr) return;
  if (SettingsLayer* settings = SettingsLayer::createLayer()) parent->addChild(settings, z);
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
