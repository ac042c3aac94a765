// MainMenuScene.h - the hub of the game. For now only what the classic mode needs of it: the scene
// itself and its classic-mode button.
#pragma once

#include "ui/BaseScene.h"

class MainMenuScene : public BaseScene {
 public:
  static constexpr const char* kClassicButton = "mmClassicButton";
  static constexpr int kPopupZ = 7;

  static MainMenuScene* createScene();
  bool init() override;
  void onBack(engine::Ref* sender) override;

  // The classic-mode button: the continue popup while a run is under way, else the level scene.
  void onClassicModeClicked(engine::Ref* sender);

  // Nodes of the menu's player panel that the money refresh finds.
  static constexpr const char* kUserInfo = "userInfo";
  static constexpr const char* kMoneyLabel = "uerMoneyLabel";
  static constexpr int kAdsRewardMoney = 1000;
  static constexpr int kRewardToastZ = 100;

  // The watch-an-ad button's video was watched (flag 0): a green toast, 1000 coins, the money label.
  void updateUIWhenAdsShowSuccess(int flag);
  // The money label shows the player's money and pulses twice; nothing when the panel is missing.
  virtual void updateUIWhenMoneyChanged();
  // The refreshes the shop, the bridge and the settings popup ask for; the menu's counters and
  // captions fill them in with the menu screen.
  virtual void updateUIWhenSupportItemChanged(bool hint, bool shuffle, bool addingTime);
  virtual void updateUIWhenLanguageChanged();

 protected:
  MainMenuScene() = default;
};
