// ClassicEndScreenLayer.h - the level-cleared screen: saves the run's progress the moment it is
// made, then shows the stars, counts the score, bonus and money up, and offers the next level.
#pragma once

#include <cstdint>

#include "ui/BaseLayer.h"

class ClassicEndScreenLayer : public BaseLayer {
 public:
  static constexpr const char* kBackground = "background";
  static constexpr const char* kScoreBg = "scoreBg";
  static constexpr const char* kScoreLabel = "scoreLabel";
  static constexpr const char* kStarBorderFormat = "starBorder%02d";
  static constexpr const char* kStarFormat = "star%02d";
  static constexpr const char* kSupportItemFormat = "supportItemBg%02d";
  // Our own names for the nodes the screen finds again.
  static constexpr const char* kNextButton = "nextButton";
  static constexpr const char* kBackButton = "backButton";
  static constexpr const char* kLevelPanel = "levelPanel";
  static constexpr const char* kLevelLabel = "levelLabel";
  static constexpr const char* kBonusLabel = "bonusLabel";
  static constexpr const char* kMoneyPanel = "moneyPanel";
  static constexpr const char* kMoneyLabel = "moneyLabel";
  static constexpr const char* kMoneyIcon = "moneyIcon";
  static constexpr int kStarCount = 3;
  static constexpr int kItemCount = 3;

  static ClassicEndScreenLayer* createLayer(int level, int stars, long score, long bonus);
  bool init(int level, int stars, long score, long bonus);

  void onExitButtonPressed(engine::Ref* sender) override;
  // A rewarded ad for item 0 (hint), 1 (shuffle) or 2 (adding time) was watched.
  void updateUIWhenAdsShowSuccess(int itemKind);

  void onNextClicked(engine::Ref* sender);
  void onItemClicked(int item);
  void onExitConfirmed();

  int64_t getShownScore() const { return shownScore; }
  int64_t getBonusLeft() const { return bonusLeft; }
  int getMoneyShown() const { return moneyShown; }

 protected:
  ClassicEndScreenLayer() = default;

 private:
  void build(int level, int stars, int64_t score, int64_t bonus);
  void wire();
  void arrive(int stars);
  void flyStar(int index, int stars);
  void landStar(int index, int stars);
  void revealContents();
  void startTickers();
  void tickMoney();
  void tickBonus();
  void tickScore();
  engine::Node* panel() const { return getChildByName(kBackground); }
  engine::Node* panelChild(const char* name) const;

  int64_t bonusLeft = 0;
  int64_t targetScore = 0;
  int64_t shownScore = 0;
  int64_t previousScore = 0;
  int32_t moneyShown = 0;
  float tickPeriod = 0.0f;
  int64_t step = 1;
  engine::Node* title = nullptr;
};
