// ClassicOutsideCalls.cpp - the ad layer, the shop, the settings popup, the interstitial and the exit
// counter, as the classic screens call them; each call is also recorded for the screens' tests.
#include "classic/ClassicOutsideCalls.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "manager/AdsManager.h"
#include "manager/GameManager.h"
#include "ui/AdsLayer.h"
#include "ui/SettingsLayer.h"
#include "ui/ShopLayer.h"

namespace ClassicOutsideCalls {

Record& record() {
  static Record calls;
  return calls;
}

void openRewardedAd(engine::Node* owner, const std::string& kind, const std::string& value, int z) {
  ++record().rewardedAds;
  record().lastAdKind = kind;
  if (owner == nullptr) return;
  if (AdsLayer* layer = AdsLayer::createAdsLayer(owner)) {
    layer->setParamForMain(kind, value);
    owner->addChild(layer, z);
  }
}

void openShop(engine::Node* parent, int z) {
  ++record().shops;
  if (parent == nullptr) return;
  if (ShopLayer* shop = ShopLayer::createLayer()) parent->addChild(shop, z);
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
