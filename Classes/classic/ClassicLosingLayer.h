// ClassicLosingLayer.h - the out-of-time screen: time bought back with an item or an ad, then play
// on at that percentage, or leave to the main menu.
#pragma once

#include "engine/scene/ProgressTimer.h"
#include "ui/BaseLayer.h"

class ClassicLosingLayer : public BaseLayer {
 public:
  static constexpr const char* kBackground = "background";
  static constexpr const char* kAddingTimeButton = "addingTimeButton";
  static constexpr const char* kAdsButton = "adsButton";
  static constexpr const char* kRemainingItemNumber = "remainingItemNumber";
  static constexpr const char* kTimeBarBackground = "timeBarBackground";
  static constexpr const char* kTimeBar = "timeBar";
  static constexpr const char* kTimeLabel = "timeLabel";
  static constexpr const char* kPlayButton = "playButton";
  static constexpr const char* kMenuButton = "menuButton";
  static constexpr float kPanelWidth = 928.0f;
  static constexpr float kPanelHeight = 443.0f;
  // The menu button shows this long after the reveal.
  static constexpr float kMenuDelay = 4.0f;

  static ClassicLosingLayer* createLayer();
  bool init() override;

  // A rewarded ad was watched: 15 points more on the bar, and play can go on.
  void updateUIWhenAdsShowSuccess();
  // The shop sold items while open on this layer; only the adding-time flag is used.
  void updateUIWhenSupportItemChanged(bool hint, bool shuffle, bool addingTime);

  void onAddingTimeClicked(engine::Ref* sender);
  void onAdsClicked(engine::Ref* sender);
  void onPlayClicked(engine::Ref* sender);
  void onMenuClicked(engine::Ref* sender);

  // The bar and its percentage (0 when the bar is missing).
  engine::ProgressTimer* getTimeBar() const;
  float getBarPercent() const;

 protected:
  ClassicLosingLayer() = default;

 private:
  void build();
  void wire();
  void arrive();
  void reveal();
  // Sets the bar after a refill, stopping a drain still running, and enables play.
  void refill(int percent, const std::string& label);
  engine::Node* panel() const { return getChildByName(kBackground); }

  engine::Node* titleLabel = nullptr;
  engine::Node* titleBar = nullptr;
};
