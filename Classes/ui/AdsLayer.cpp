// AdsLayer.cpp - the wait, the show step, the reward routed to the owner by its type, the failure
// toast, and the registration with the ad service that ends when the layer leaves.
#include "ui/AdsLayer.h"

#include <charconv>

#include "classic/ClassicEndScreenLayer.h"
#include "classic/ClassicLosingLayer.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/platform/JniHelper.h"
#include "manager/LanguageManager.h"
#include "menus/MainMenuScene.h"
#include "ui/ToastLayer.h"
#include "ui/WaittingLayer.h"
#include "versus/SoloResultLayer.h"

AdsLayer::Owner AdsLayer::ownerKind(engine::Node* owner) {
  if (dynamic_cast<MainMenuScene*>(owner) != nullptr) return Owner::MAIN_MENU;
  if (dynamic_cast<SoloResultLayer*>(owner) != nullptr) return Owner::SOLO_RESULT;
  if (dynamic_cast<ClassicEndScreenLayer*>(owner) != nullptr) return Owner::CLASSIC_END_SCREEN;
  if (dynamic_cast<ClassicLosingLayer*>(owner) != nullptr) return Owner::CLASSIC_LOSING;
  return Owner::NONE;
}

int AdsLayer::readNumber(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc() || stop != end || text.empty()) return 0;
  return value;
}

AdsLayer* AdsLayer::createAdsLayer(engine::Node* owner) {
  auto* layer = engine::makeRef<AdsLayer>();
  if (!layer) return nullptr;
  return engine::initOrNull(layer, layer->init(owner));
}

bool AdsLayer::init(engine::Node* owner) {
  ownerNode = owner;
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  setOpacity(kOpacity);
  WaittingLayer* waiting = WaittingLayer::createLayer();
  if (waiting == nullptr) return false;
  waiting->setName(kWaitingLayer);
  addChild(waiting, kWaitingZOrder);
  // Registered only once the set-up can no longer fail, so a failed layer leaves nothing behind.
  AdsManager* ads = AdsManager::getInstance();
  ads->setAdsLayer(this);
  if (!ads->getIsSetup())
    ads->setUpAds(engine::JniHelper::getEnvOrNull(), nullptr);  // the activity is the ad service's own
  runAction(engine::Sequence::create(engine::DelayTime::create(kWaitSeconds),
                                     engine::CallFunc::create([this] { showStep(); }), nullptr));
  return true;
}

void AdsLayer::setParamForMain(const std::string& kind, const std::string& value) {
  kindText = kind;
  valueText = value;
}

void AdsLayer::showStep() {
  if (outcomeHandled) return;
  if (ownerKind(ownerNode) == Owner::NONE) {
    outcomeHandled = true;
    removeFromParent(true);
    return;
  }
  AdsManager* ads = AdsManager::getInstance();
  if (ads->checkCanShowAdsNow(kAdsKind)) {
    ads->showAds("");
  } else {
    removeAdsLayerWhenAdsFailedorSkip();
  }
}

void AdsLayer::updateRewardWhenAdsShowSuccess() {
  // A second report is ignored, so a reward is never paid twice.
  if (outcomeHandled) return;
  outcomeHandled = true;
  rewardOwner();
  closeAfter(kRewardCloseSeconds);
}

void AdsLayer::rewardOwner() {
  switch (ownerKind(ownerNode)) {
    case Owner::MAIN_MENU:
      static_cast<MainMenuScene*>(ownerNode)->updateUIWhenAdsShowSuccess(0);
      break;
    case Owner::SOLO_RESULT:
      static_cast<SoloResultLayer*>(ownerNode)->updateUIWhenAdsShowSuccess(
          readNumber(kindText), static_cast<long>(readNumber(valueText)));
      break;
    case Owner::CLASSIC_END_SCREEN:
      static_cast<ClassicEndScreenLayer*>(ownerNode)->updateUIWhenAdsShowSuccess(readNumber(kindText));
      break;
    case Owner::CLASSIC_LOSING:
      static_cast<ClassicLosingLayer*>(ownerNode)->updateUIWhenAdsShowSuccess();
      break;
    case Owner::NONE:
      break;
  }
}

void AdsLayer::removeAdsLayerWhenAdsFailedorSkip() {
  if (outcomeHandled) return;
  outcomeHandled = true;
  // This layer as the reference node: a toast the owner already shows stays.
  ToastLayer* toast =
      ToastLayer::createToastLayer(this, LanguageManager::getInstance()->getStringForKey("STR_NO_ADS"),
                                   ToastLayer::TOAST_RED, ToastLayer::TOAST_TOP_CENTER);
  if (toast != nullptr && ownerKind(ownerNode) != Owner::NONE) ownerNode->addChild(toast, kToastZOrder);
  closeAfter(kFailureCloseSeconds);
}

void AdsLayer::closeAfter(float seconds) {
  runAction(
      engine::Sequence::create(engine::DelayTime::create(seconds), engine::RemoveSelf::create(), nullptr));
}

void AdsLayer::onExit() {
  // A newer layer's registration stays.
  if (AdsManager* ads = AdsManager::getInstance(); ads->getAdsLayer() == this) ads->setAdsLayer(nullptr);
  BaseLayer::onExit();
}
