// AdsLayer.h - the modal wait for a rewarded video: dims the screen, gives the ad service 4 s to have
// a video ready, shows it, and hands the outcome to the screen that opened it (its owner).
#pragma once

#include <string>

#include "manager/AdsManager.h"
#include "ui/BaseLayer.h"

class AdsLayer : public BaseLayer, public AdsLayerHooks {
 public:
  static constexpr const char* kWaitingLayer = "adsWaittingLayer";
  static constexpr const char* kAdsKind = "AdsMakingMoney";
  static constexpr uint8_t kOpacity = 178;
  static constexpr int kWaitingZOrder = 100;
  static constexpr int kToastZOrder = 1001;
  static constexpr float kWaitSeconds = 4.0f;
  static constexpr float kRewardCloseSeconds = 1.0f;
  static constexpr float kFailureCloseSeconds = 3.0f;

  // The owners, recognised by type; anything else gets no video.
  enum class Owner { NONE, MAIN_MENU, SOLO_RESULT, CLASSIC_END_SCREEN, CLASSIC_LOSING };
  static Owner ownerKind(engine::Node* owner);

  // Null when the set-up fails; then no registration is left behind.
  static AdsLayer* createAdsLayer(engine::Node* owner);
  virtual bool init(engine::Node* owner);

  // The owner's two reward parameters, read when the outcome arrives.
  virtual void setParamForMain(const std::string& kind, const std::string& value);
  // The ad service: the video ended with its reward earned / without it. Only the first outcome acts.
  void updateRewardWhenAdsShowSuccess() override;
  void removeAdsLayerWhenAdsFailedorSkip() override;

  // A whole base-10 number in the int range, else 0; never throws.
  static int readNumber(const std::string& text);

  void onExit() override;

  AdsLayer() = default;

 private:
  using BaseLayer::init;
  void showStep();
  void rewardOwner();
  void closeAfter(float seconds);

  engine::Node* ownerNode = nullptr;  // the owner adds this layer as its child, so it outlives it
  std::string kindText;
  std::string valueText;
  bool outcomeHandled = false;
};
