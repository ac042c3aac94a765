// BetMoneyPopup.h - the stake popup: eight fixed stakes, a slider over the money and a quick find;
// OK and quick find choose the stake and go to the opponent search. Closing it changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "ui/BaseLayer.h"
#include "versus/GameMode.h"

namespace engine {
class Label;
namespace ui {
class Slider;
}
}  // namespace engine

class BetMoneyPopup : public BaseLayer {
 public:
  static BetMoneyPopup* createLayer(GAME_MODE mode);

  static constexpr int64_t kStakes[8] = {1000, 5000, 50000, 100000, 500000, 1000000, 5000000, 10000000};
  // "betMoneyCheckbox" followed by 1 to 8.
  static std::string stakeButtonName(int i) { return "betMoneyCheckbox" + std::to_string(i); }
  // A stake's text on its button and label: digits up to 9999, the short form above, two blanks.
  static std::string stakeText(int64_t stake);

  // The close button: nothing is stored.
  void onExitButtonPressed(engine::Ref* sender) override;
  void updateBetMoneyLable(const std::string& text);
  void onStakeButtonPressed(int i);
  void onStakeSliderChanged(int percent, bool ballPressedOrReleased);
  void onNextButtonPressed();
  void onQuickFindButtonPressed();

  int64_t getStake() const { return stake; }

  static constexpr const char* kPanel = "background";
  static constexpr const char* kSelectedBorder = "selectedBorder";
  static constexpr const char* kSlider = "stakeSlider";
  static constexpr const char* kStakeLabel = "stakeLabel";
  static constexpr const char* kCloseButton = "closeButton";
  static constexpr const char* kOkButton = "okButton";
  static constexpr const char* kQuickFindButton = "quickFindButton";

 protected:
  BetMoneyPopup() = default;
  bool init(GAME_MODE mode);

 private:
  void clearSelection();

  engine::Node* panel = nullptr;
  engine::Label* stakeLabel = nullptr;
  int64_t stake = 1000;
  GAME_MODE gameMode = SOLO_TIME_MODE;
};
