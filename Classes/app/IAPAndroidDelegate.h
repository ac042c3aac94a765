// IAPAndroidDelegate.h - what the Java part's results lead to on the game thread: packs granted for
// completed purchases, the share reward, and the end of a social login.
#pragma once

#include <cstdint>
#include <string>

class IAPAndroidDelegate {
 public:
  // One in-app product: the money and the number added to each support item.
  struct Pack {
    const char* productId;
    int64_t money;
    int items;
  };
  // The pack of a product id (the whole id must match), or null.
  static const Pack* findPack(const std::string& productId);

  static constexpr int64_t kShareReward = 5000;
  static constexpr const char* kLoginWaitingLayer = "waittingLoginFace";
  static constexpr int kLoginWaitingZOrder = 1000;
  static constexpr int kToastZOrder = 100;

  IAPAndroidDelegate() = default;
  virtual ~IAPAndroidDelegate() = default;

  virtual bool shareSuccessfull();
  virtual bool shareFail();
  // Caches the player's social picture (downloading it when missing), then asks for the record
  // under the social id. The token is not used.
  virtual bool loginFacebook(const std::string& token);
  // Grants the product's pack and tells the registered scene. An unknown id grants nothing and
  // shows nothing.
  virtual bool purcharseSuccess(const std::string& productId);
};
