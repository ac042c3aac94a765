// VersusOutsideCalls.cpp - every call recorded; the shop, the settings popup and the ad layer are the
// real ones, the rest stand-ins; the main menu falls back to a bare scene.
#include "versus/VersusOutsideCalls.h"

#include "classic/ClassicOutsideCalls.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "manager/LanguageManager.h"
#include "ui/AdsLayer.h"
#include "ui/SettingsLayer.h"
#include "ui/ShopLayer.h"

namespace VersusOutsideCalls {

namespace {
std::function<engine::Scene*()>& mainMenuFactory() {
  static std::function<engine::Scene*()> factory;
  return factory;
}
}  // namespace

Record& record() {
  static Record calls;
  return calls;
}

void setMainMenuFactory(std::function<engine::Scene*()> factory) { mainMenuFactory() = std::move(factory); }

void openMainMenu() {
  ++record().mainMenus;
  engine::Scene* menu = mainMenuFactory() ? mainMenuFactory()() : engine::Scene::create();
  if (menu == nullptr) return;
  engine::Director* director = engine::Director::getInstance();
  if (director->getRunningScene() == nullptr) {
    director->runWithScene(menu);
  } else {
    director->replaceScene(menu);
  }
}

namespace {
std::function<engine::Scene*(int)>& searchFactory() {
  static std::function<engine::Scene*(int)> factory;
  return factory;
}
}  // namespace

void setSearchFactory(std::function<engine::Scene*(int)> factory) { searchFactory() = std::move(factory); }

void openSearch(int mode) {
  ++record().searches;
  if (!searchFactory()) {
    engine::log("versus: opponent search asked; the search scene is not in this build");
    return;
  }
  if (engine::Scene* search = searchFactory()(mode)) engine::Director::getInstance()->replaceScene(search);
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

void openRewardedAd(engine::Node* owner, const std::string& kind, const std::string& value, int z) {
  ++record().rewardedAds;
  record().lastAdKind = kind;
  record().lastAdValue = value;
  if (owner == nullptr) return;
  if (AdsLayer* layer = AdsLayer::createAdsLayer(owner)) {
    layer->setParamForMain(kind, value);
    owner->addChild(layer, z);
  }
}

void showToast(engine::Node*, const std::string& text, bool) {
  ++record().toasts;
  record().lastToast = text;
  engine::log("versus: toast \"%s\"; the toast layer is not in this build", text.c_str());
}

// Both stand-ins cover the visible area with a swallowing button, as the shared layers will.
namespace {
engine::Node* coveringLayer(int opacity) {
  const engine::Director* director = engine::Director::getInstance();
  engine::LayerColor* layer =
      engine::LayerColor::create(engine::Color4B(0, 0, 0, static_cast<uint8_t>(opacity)));
  if (layer == nullptr) return nullptr;
  engine::ui::Button* lock = engine::ui::Button::create();
  lock->setScale9Enabled(true);
  lock->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
  lock->setContentSize(director->getVisibleSize());
  lock->setPosition(director->getVisibleOrigin());
  layer->addChild(lock, -1);
  return layer;
}
}  // namespace

engine::Node* createWaitingLayer() { return coveringLayer(178); }

void addMessagePopup(engine::Node* parent, const std::string& textKey, const std::string& name, int z,
                     std::function<void()> onOk) {
  if (parent == nullptr) return;
  engine::Node* popup = coveringLayer(191);
  if (popup == nullptr) return;
  popup->setName(name);
  const engine::Director* director = engine::Director::getInstance();
  const engine::Vec2 centre =
      director->getVisibleOrigin() + engine::Vec2(director->getVisibleSize().width / 2, 492.0f);
  const std::string text = LanguageManager::getInstance()->getStringForKey(textKey);
  engine::Label* label = engine::Label::createWithSystemFont(text, "Arial", 30);
  label->setName("messageLabel");
  label->setPosition(centre + engine::Vec2(0.0f, 60.0f));
  popup->addChild(label);
  engine::ui::Button* ok = engine::ui::Button::create();
  ok->setName("okButton");
  ok->setScale9Enabled(true);
  ok->setContentSize(engine::Size(200.0f, 80.0f));
  ok->setTitleText(LanguageManager::getInstance()->getStringForKey("STR_OK"));
  ok->setPosition(centre - engine::Vec2(0.0f, 80.0f));
  ok->addClickEventListener([onOk = std::move(onOk)](engine::Ref*) {
    if (onOk) onOk();
  });
  popup->addChild(ok);
  parent->addChild(popup, z);
}

void showInterstitial() {
  ++record().interstitials;
  engine::log("versus: interstitial asked; the ads manager has none in this build");
}

// One counter for the whole game: the classic screens keep it until the game's state holds it.
int getExitInterstitialAdsCount() { return ClassicOutsideCalls::getExitInterstitialAdsCount(); }
void setExitInterstitialAdsCount(int count) { ClassicOutsideCalls::setExitInterstitialAdsCount(count); }

}  // namespace VersusOutsideCalls
