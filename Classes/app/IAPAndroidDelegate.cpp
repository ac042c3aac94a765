// IAPAndroidDelegate.cpp - granting purchased packs, the share reward and the social login's end.
#include "app/IAPAndroidDelegate.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "manager/AdsManager.h"
#include "manager/GameManager.h"
#include "manager/LanguageManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "ui/ScreenRefresh.h"
#include "ui/ToastLayer.h"
#include "ui/WaittingLayer.h"
#include "utils/SaturatingAdd.h"

namespace {

// Turns the results reported by the Java part into changes of the player's profile and of the
// registered scene. A purchase is looked up in this table, added to the stored amounts and then
// shown; a login goes from the stored social id, through its picture, to
// GameManager::loginSuccess. Profile changes do not depend on a scene, while the toast, the
// refreshes and the waiting layer are skipped when none is registered.
constexpr IAPAndroidDelegate::Pack kPacks[] = {
    {"com.money.1", 0, 1000},        {"com.money.2", 0, 2000},     {"com.money.3", 2000000, 0},
    {"com.money.4", 6000000, 300},   {"com.money.5", 12000000, 0}, {"com.money.6", 20000000, 0},
    {"com.money.7", 40000000, 1000}, {"com.money.8", 52000000, 0},
};

engine::Scene* registeredScene() { return GameManager::getInstance()->getCurrentScene(); }

void showPurchaseToast(engine::Scene* scene) {
  // The text takes at most one argument; the texts files show no number, so the 1000 stays unseen.
  const std::string text = TextFormat::formatList(
      LanguageManager::getInstance()->getStringForKey("STR_BUY_IAP_SUCCESS"), {"1000"});
  ToastLayer* toast =
      ToastLayer::createToastLayer(scene, text, ToastLayer::TOAST_GREEN, ToastLayer::TOAST_TOP_CENTER);
  if (toast != nullptr) scene->addChild(toast, IAPAndroidDelegate::kToastZOrder);
}

void showLoginWaiting() {
  engine::Scene* scene = registeredScene();
  if (scene == nullptr) return;
  if (WaittingLayer* waiting = WaittingLayer::createLayer()) {
    // The name is the only link to hideLoginWaiting, which finds the layer by it instead of
    // through a kept pointer.
    waiting->setName(IAPAndroidDelegate::kLoginWaitingLayer);
    scene->addChild(waiting, IAPAndroidDelegate::kLoginWaitingZOrder);
  }
}

void hideLoginWaiting() {
  // The scene is asked for again because the download may end after it has changed; a scene
  // without the layer is left alone.
  engine::Scene* scene = registeredScene();
  if (scene == nullptr) return;
  if (engine::Node* waiting = scene->getChildByName(IAPAndroidDelegate::kLoginWaitingLayer)) {
    waiting->removeFromParentAndCleanup(true);
  }
}

}  // namespace

const IAPAndroidDelegate::Pack* IAPAndroidDelegate::findPack(const std::string& productId) {
  for (const Pack& pack : kPacks) {
    if (productId == pack.productId) return &pack;
  }
  return nullptr;
}

bool IAPAndroidDelegate::shareSuccessfull() {
  UserManager* profile = UserManager::getInstance();
  profile->setMoney(saturatingAdd(profile->getMoney(), kShareReward), UserManager::SAVE_LOCAL_AND_SERVER);
  return true;
}

bool IAPAndroidDelegate::shareFail() {
  AdsManager::getInstance()->processFail();
  return true;
}

bool IAPAndroidDelegate::purcharseSuccess(const std::string& productId) {
  const Pack* pack = findPack(productId);
  if (pack == nullptr) {
    engine::log("IAPAndroidDelegate: a completed purchase of an unknown product was ignored");
    return true;
  }
  // The profile is updated before the scene is looked up, so a purchase that completes with no
  // scene is still granted. With 500 money and 2 of each support item, com.money.4 leaves 6000500
  // money and 302 of each item.
  UserManager* profile = UserManager::getInstance();
  const int64_t money = profile->getMoney();
  const int addingTime = profile->getAddingTimeItemNum();
  const int hint = profile->getHintItemNum();
  const int shuffle = profile->getShuffleItemNum();
  const auto both = UserManager::SAVE_LOCAL_AND_SERVER;
  if (pack->money > 0) profile->setMoney(saturatingAdd(money, pack->money), both);
  if (pack->items > 0) {
    profile->setAddingTimeItemNum(saturatingAdd(addingTime, pack->items), both);
    profile->setHintItemNum(saturatingAdd(hint, pack->items), both);
    profile->setShuffleItemNum(saturatingAdd(shuffle, pack->items), both);
  }
  engine::Scene* scene = registeredScene();
  if (scene == nullptr) return true;
  showPurchaseToast(scene);
  if (pack->money > 0) ScreenRefresh::moneyChanged(scene);
  if (pack->items > 0) ScreenRefresh::supportItemsChanged(scene);
  return true;
}

bool IAPAndroidDelegate::loginFacebook(const std::string&) {
  const std::string id = UserManager::getInstance()->getFacebookID();
  if (id.empty()) return true;
  showLoginWaiting();
  // Captures nothing, so the download can call it after this method has returned.
  const auto finish = [] {
    hideLoginWaiting();
    GameManager::getInstance()->loginSuccess();
  };
  // With the picture already there, the waiting layer is added and removed within this same call.
  if (engine::FileUtils::getInstance()->isFileExist(GameManager::getAvatarPath(id))) {
    finish();
    return true;
  }
  // The download's result is ignored: a failed picture still ends the waiting and lets the login
  // go on.
  GameManager::requestSocialPicture(id, nullptr, [finish](bool) { finish(); });
  return true;
}
