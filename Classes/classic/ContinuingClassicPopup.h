// ContinuingClassicPopup.h - the continue-or-restart popup of a classic run under way: the run's
// level and score, the best score, and the two ways into the level scene.
#pragma once

#include "ui/BaseLayer.h"

class ContinuingClassicPopup : public BaseLayer {
 public:
  static constexpr const char* kBackground = "background";
  // Our own names for the nodes the tests find.
  static constexpr const char* kBackButton = "backButton";
  static constexpr const char* kBestScoreBar = "bestScoreBar";
  static constexpr const char* kRestartButton = "restartButton";
  static constexpr const char* kContinueButton = "continueButton";
  static constexpr const char* kRunBubble = "runBubble";
  static constexpr const char* kRestartCaption = "restartCaption";
  static constexpr const char* kContinueCaption = "continueCaption";

  static ContinuingClassicPopup* createPopup();
  bool init() override;

  void onExitButtonPressed(engine::Ref* sender) override;
  void onContinueClicked(engine::Ref* sender);
  void onRestartClicked(engine::Ref* sender);

  // The texts the popup shows for a run (tested as a table).
  static std::string runBubbleText(int storedLevel, int runScore);
  static std::string bestScoreText(int64_t bestScore);
  static std::string continueCaptionText(int storedLevel);

 protected:
  ContinuingClassicPopup() = default;

 private:
  void build();
  void wire();
};
