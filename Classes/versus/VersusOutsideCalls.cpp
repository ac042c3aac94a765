// VersusOutsideCalls.cpp - every call recorded; the shop, the settings popup, the ad layer, toasts,
// the waiting layer and the message popup are the real ones; the main menu and the search are the real scenes
// unless a test sets a factory.
#include "versus/VersusOutsideCalls.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "manager/AdsManager.h"
#include "manager/GameManager.h"
#include "manager/LanguageManager.h"
#include "menus/MainMenuScene.h"
#include "ui/CommonPopup.h"
#include "ui/ScreenCalls.h"
#include "ui/ToastLayer.h"
#include "ui/WaittingLayer.h"
#include "versus/FindingScene.h"

namespace VersusOutsideCalls {

namespace {
// Forwards the versus screens' requests to the menu, the search, popups and ads, and notes most of
// them in one shared record. A count goes up before anything is opened, so it tells how often
// something was asked for, not how often it appeared. The menu and the search first try a
// replaceable factory and fall back to the real scene when none is set. The record and the
// factories last as long as the process.
std::function<engine::Scene*()>& mainMenuFactory() {
  static std::function<engine::Scene*()> factory;
  return factory;
}
}  // namespace

Record& record() {
  // Built on first use and returned by reference, so a caller can read the counts and also reset
  // them.
  static Record calls;
  return calls;
}

void setMainMenuFactory(std::function<engine::Scene*()> factory) { mainMenuFactory() = std::move(factory); }

void openMainMenu() {
  ++record().mainMenus;
  // An empty std::function tests false, which selects the real menu. A factory that returns null
  // leaves the current scene running, although the count has already gone up.
  engine::Scene* menu = mainMenuFactory() ? mainMenuFactory()() : MainMenuScene::createScene();
  if (menu == nullptr) return;
  engine::Director* director = engine::Director::getInstance();
  // With no scene running there is nothing to replace, so the menu becomes the first scene.
  if (director->getRunningScene() == nullptr) {
    director->runWithScene(menu);
  } else {
    director->replaceScene(menu);
  }
}

namespace {
std::function<engine::Scene*(int)>& searchFactory() {
  // A function-local static exists from the first call on, so a factory can be set without
  // depending on static initialisation order.
  static std::function<engine::Scene*(int)> factory;
  return factory;
}
}  // namespace

void setSearchFactory(std::function<engine::Scene*(int)> factory) { searchFactory() = std::move(factory); }

void openSearch(int mode) {
  ++record().searches;
  // A factory receives the plain int. Only the real scene needs the cast, so mode must hold a
  // GAME_MODE value.
  engine::Scene* search =
      searchFactory() ? searchFactory()(mode) : FindingScene::createScene(static_cast<GAME_MODE>(mode));
  if (search != nullptr) engine::Director::getInstance()->replaceScene(search);
}

void openShop(engine::Node* parent, int z) {
  ++record().shops;
  ScreenCalls::openShop(parent, z);
}

void openSettings(engine::Node* parent, int z) {
  ++record().settings;
  ScreenCalls::openSettings(parent, z);
}

void openRewardedAd(engine::Node* owner, const std::string& kind, const std::string& value, int z) {
  ++record().rewardedAds;
  // Only the latest request's parameters are kept; each new one overwrites them.
  record().lastAdKind = kind;
  record().lastAdValue = value;
  ScreenCalls::openRewardedAd(owner, kind, value, z);
}

void showToast(engine::Node* parent, const std::string& text, bool green, int z) {
  ++record().toasts;
  record().lastToast = text;
  // Tested after the recording, so a call without a parent still leaves its text in the record but
  // shows nothing.
  if (parent == nullptr) return;
  ToastLayer* toast = ToastLayer::createToastLayer(
      parent, text, green ? ToastLayer::TOAST_GREEN : ToastLayer::TOAST_RED, ToastLayer::TOAST_TOP_CENTER);
  if (toast != nullptr) parent->addChild(toast, z);
}

// The layer comes back without a parent and is not counted; the caller has to add it.
engine::Node* createWaitingLayer() { return WaittingLayer::createLayer(); }

void addMessagePopup(engine::Node* parent, const std::string& textKey, const std::string& name, int z,
                     std::function<void()> onOk) {
  if (parent == nullptr) return;
  CommonPopup* popup = CommonPopup::createLayer(textKey, false, true);
  if (popup == nullptr) return;
  popup->setName(name);
  // With the exit button hidden, OK is the way out of the popup, so onOk runs on that path.
  popup->setExitButtonVisible(false);
  popup->setOKButtonCallBack(std::move(onOk));
  parent->addChild(popup, z);
}

void showInterstitial() {
  ++record().interstitials;
  AdsManager::getInstance()->showAdsInter();
}

// This counter lives in GameManager, so resetting the record does not touch it.
int getExitInterstitialAdsCount() { return GameManager::getInstance()->getExitInterstitialAdsCount(); }
void setExitInterstitialAdsCount(int count) {
  GameManager::getInstance()->setExitInterstitialAdsCount(count);
}

}  // namespace VersusOutsideCalls
