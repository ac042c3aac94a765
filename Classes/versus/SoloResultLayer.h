// SoloResultLayer.h - the result panel of a versus match: both players, the final scores, the settled
// amount counting up, one rewarded-ad offer, play again and the way back to the menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/Avatar.h"
#include "ui/BaseLayer.h"
#include "versus/GameMode.h"
#include "versus/MatchStake.h"

namespace engine {
class Label;
}

class SoloResultLayer : public BaseLayer {
 public:
  enum E_RESULT { WIN = 0, LOSE = 1 };

  // `settlement` is what the result scene settled; the panel shows it and never settles again.
  static SoloResultLayer* createLayer(E_RESULT result, int userScore, int aiScore, GAME_MODE mode,
                                      const MatchStake::Settlement& settlement);

  // The random stake of play again and quick find.
  static int64_t pickRandomStake(int64_t money) { return stake_money::randomStake(money); }

  // The rewarded ad was watched: a win is paid again, a loss gives back what it took; the menu 3.5 s later.
  // The ad layer's two arguments are not used: the settlement says what is paid.
  virtual void updateUIWhenAdsShowSuccess(int kind, int64_t value);
  void addPlayerPlate(const Avatar& avatar, const std::string& socialId, const std::string& name, float x,
                      float y);
  // The intro's last step: the panel's items appear and the amount counts up.
  void settleStake();
  void onPlayButtonPressed();
  void onMenuButtonPressed();
  void onAdButtonPressed();

  int64_t getShownMoney() const { return shownMoney; }

  static constexpr const char* kPanel = "background";
  static constexpr const char* kTitle = "titleText";
  static constexpr const char* kScoreText = "scoreText";
  static constexpr const char* kMoneyLabel = "moneyLabel";
  static constexpr const char* kAdButton = "adsButton";
  static constexpr const char* kPlayButton = "playButton";
  static constexpr const char* kMenuButton = "menuButton";
  static constexpr const char* kWaitingLayer = "waittingLayer";
  static constexpr const char* kTitlePlate = "titlePlate";
  static constexpr const char* kFireworks = "fireworks";
  static constexpr const char* kNameLabel = "nameLabel";
  static constexpr const char* kAvatar = "avatar";
  // When the panel's items appear and the count-up starts, from the moment the layer is shown.
  static constexpr float kSettleSeconds = 1.85f;

 protected:
  SoloResultLayer() = default;
  bool init(E_RESULT result, int userScore, int aiScore, GAME_MODE mode,
            const MatchStake::Settlement& settlement);

 private:
  void count();

  std::vector<engine::Node*> revealNodes;  // the panel's items, hidden until settleStake
  engine::Label* moneyLabel = nullptr;
  engine::Node* panel = nullptr;
  int64_t shownMoney = 0;
  int64_t countStep = 1;
  MatchStake::Settlement settlement;
  E_RESULT result = LOSE;
  GAME_MODE gameMode = SOLO_TIME_MODE;
};
