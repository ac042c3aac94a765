// FindingScene.h - the opponent search scene. Here only its base: a network-checking scene whose
// "failedConnectionPopup" shows while the network is lost; its screen comes with the versus screens.
#pragma once

#include "ui/BaseScene.h"

class FindingScene : public BaseScene {
 public:
  static constexpr const char* kSceneName = "FindingScene";

  ENGINE_CREATE_FUNC(FindingScene)
  bool init() override;
  void onBack(engine::Ref* sender) override;

 protected:
  FindingScene() = default;
};
