// FindingScene.h - the opponent search: the scrolling split background, both players' cards, the
// made-up opponent with its picture cached, the reveal and the hand-over to the match, or the failure.
#pragma once

#include <string>

#include "manager/CommonUserInfor.h"
#include "ui/BaseScene.h"
#include "versus/GameMode.h"

class VOQSpriteWithHue;

class FindingScene : public BaseScene {
 public:
  static constexpr const char* kSceneName = "FindingScene";

  // Node names.
  static constexpr const char* kClipper = "clipper";
  static constexpr const char* kTitleText = "titleText";
  static constexpr const char* kChatBox = "chatBox";
  static constexpr const char* kStakeLabel = "stakeLabel";
  static constexpr const char* kModeLabel = "modeLabel";
  static constexpr const char* kUserInfor = "userInfor";
  static constexpr const char* kAIPlayerInfor = "aiPlayerInfor";
  static constexpr const char* kAvatarBg = "avatarBg";
  static constexpr const char* kAvatarBorder = "avatarBorder";
  static constexpr const char* kAvatar = "avatar";
  static constexpr const char* kUserNameLabel = "userNameLabel";
  static constexpr const char* kUserMoneyLabel = "userMoneyLabel";
  static constexpr const char* kUserScoreLabel = "userScoreLabel";
  static constexpr const char* kAIPlayerNameLabel = "aiPlayerNameLabel";
  static constexpr const char* kAIMoneyLabel = "uerMoneyLabel";
  static constexpr const char* kAIScoreLabel = "uerScoreLabel";
  static constexpr const char* kUpdateTimerKey = "updateTimer";

  // Search timings, in seconds.
  static constexpr float kRevealAfter = 5.0f;
  static constexpr float kGiveUpAfter = 90.0f;
  static constexpr float kMatchAfterReveal = 2.0f;
  static constexpr float kToastAfterFailure = 5.0f;
  static constexpr float kMenuAfterToast = 3.0f;
  // The cards' resting places.
  static constexpr float kUserCardX = 414.5f;
  static constexpr float kOpponentCardX = 921.5f;
  static constexpr float kCardY = 446.0f;

  // The search for a match in `mode`; null when the set-up fails. The caller replaces the running
  // scene with it.
  static FindingScene* createScene(GAME_MODE mode);
  // A time-mode search (the scene base's plain factory).
  bool init() override { return init(SOLO_TIME_MODE); }
  virtual bool init(GAME_MODE mode);
  // The search tick, every 1 s under "updateTimer".
  virtual void updateTimer(float dt);
  // Nothing offers a way back from the search.
  void onBack(engine::Ref* sender) override;

  // Makes up the opponent and makes sure its picture is cached.
  void generateAI();
  void downloadAIAvatar(CommonUserInfor info);
  // The reveal: the opponent's avatar and labels, then the match 2 s later.
  void updateAIAvatarUI(CommonUserInfor info);
  // The failure: a toast 5 s later, the main menu 3 s after it.
  void goToMainMenu();

  // The background wrap.
  void update(float dt) override;
  void onExit() override;

  const CommonUserInfor& getOpponent() const { return opponent; }
  bool isAvatarReady() const { return avatarReady; }
  float getSearchSeconds() const { return searchSeconds; }
  GAME_MODE getGameMode() const { return gameMode; }

 protected:
  FindingScene() = default;

 private:
  void initBackground();
  void initTitle();
  void initEmblemAndStake();
  engine::Node* addCard(const char* name, float x);
  void fillUserCard(engine::Node* card);
  void fillOpponentCard(engine::Node* card);
  void runIntro();
  void showRandomAvatarFrame();
  void onAIAvatarDownloaded(bool succeeded);
  void showCompetitorNotFound();
  void leaveFindingToMainMenu();
  void startMatchWithAI();
  engine::Node* opponentAvatarBorder() const;

  float searchSeconds = 0.0f;
  CommonUserInfor opponent;
  bool avatarReady = false;
  GAME_MODE gameMode = SOLO_TIME_MODE;
  VOQSpriteWithHue* leftBackground = nullptr;
  VOQSpriteWithHue* leftBackgroundMirror = nullptr;
  VOQSpriteWithHue* rightBackground = nullptr;
  VOQSpriteWithHue* rightBackgroundMirror = nullptr;
  bool searchOver = false;  // revealed or failed: the tick's work is done
};
