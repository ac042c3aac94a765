// ClassicWinScene.h - the scene behind the level-cleared screen: fireworks and a dimmed background.
#pragma once

#include "ui/BaseScene.h"

class ClassicWinScene : public BaseScene {
 public:
  static ClassicWinScene* createScene(int level, int stars, long score, long bonus);
  bool init(int level, int stars, long score, long bonus);

  void onExit() override;
  // No button or key leads here; the level-cleared screen has its own way back.
  void onBack(engine::Ref* sender) override;

 protected:
  ClassicWinScene() = default;
};
