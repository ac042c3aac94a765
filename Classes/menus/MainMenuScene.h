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

 protected:
  MainMenuScene() = default;
};
