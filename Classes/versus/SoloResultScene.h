// SoloResultScene.h - the end of a versus match: counts the result and settles the stake once, at its
// set-up, logs the result and shows the result panel.
#pragma once

#include "ui/BaseScene.h"
#include "versus/GameMode.h"

class SoloResultScene : public BaseScene {
 public:
  static constexpr const char* kSceneName = "SoloResultScene";
  enum E_RESULT { WIN = 0, LOSE = 1 };

  // The user's and the opponent's scores; the opponent's and the user's board levels (0-based, -1 for
  // a side without a board). Any result but WIN is a loss.
  static SoloResultScene* createScene(E_RESULT result, int userScore, int aiScore, GAME_MODE mode,
                                      int aiLevel, int userLevel);
  // Leaving ends the looping fireworks sound.
  void onExit() override;
  // Nothing calls it on this scene.
  void onBack(engine::Ref*) override {}

  static constexpr const char* kResultLayer = "soloResultLayer";

 protected:
  SoloResultScene() = default;
  bool init(E_RESULT result, int userScore, int aiScore, GAME_MODE mode, int aiLevel, int userLevel);
};
