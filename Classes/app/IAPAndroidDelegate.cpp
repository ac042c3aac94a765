// IAPAndroidDelegate.cpp - granting purchased packs, the share reward and the social login's end.
#include "app/IAPAndroidDelegate.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "manager/AdsManager.h"
#include "manager/GameManager.h"
#include "manager/UserManager.h"

namespace {

constexpr IAPAndroidDelegate::Pack kPacks[] = {
    {"com.money.1", 0, 1000},        {"com.money.2", 0, 2000},     {"com.money.3", 2000000, 0},
    {"com.money.4", 6000000, 300},   {"com.money.5", 12000000, 0}, {"com.money.6", 20000000, 0},
    {"com.money.7", 40000000, 1000}, {"com.money.8", 52000000, 0},
};

}  // namespace

const IAPAndroidDelegate::Pack* IAPAndroidDelegate::findPack(const std::string& productId) {
  for (const Pack& pack : kPacks) {
    if (productId == pack.productId) return &pack;
  }
  return nullptr;
}

bool IAPAndroidDelegate::shareSuccessfull() {
  UserManager* profile = UserManager::getInstance();
  profile->setMoney(profile->getMoney() + kShareReward, UserManager::SAVE_LOCAL_AND_SERVER);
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
  UserManager* profile = UserManager::getInstance();
  const int64_t money = profile->getMoney();
  const int addingTime = profile->getAddingTimeItemNum();
  const int hint = profile->getHintItemNum();
  const int shuffle = profile->getShuffleItemNum();
  const auto both = UserManager::SAVE_LOCAL_AND_SERVER;
  if (pack->money > 0) profile->setMoney(money + pack->money, both);
  if (pack->items > 0) {
    profile->setAddingTimeItemNum(addingTime + pack->items, both);
    profile->setHintItemNum(hint + pack->items, both);
    profile->setShuffleItemNum(shuffle + pack->items, both);
  }
  return true;
}

bool IAPAndroidDelegate::loginFacebook(const std::string&) {
  const std::string id = UserManager::getInstance()->getFacebookID();
  if (id.empty()) return true;
  const auto finish = [] { GameManager::getInstance()->loginSuccess(); };
  if (engine::FileUtils::getInstance()->isFileExist(GameManager::getAvatarPath(id))) {
    finish();
    return true;
  }
  GameManager::requestSocialPicture(id, nullptr, [finish](bool) { finish(); });
  return true;
}
