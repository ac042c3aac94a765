// MainMenuScene.h - the hub of the game: the player's panel, the leaderboards, the mode buttons, the
// chat and the decoration, the two start-up checks, and the refreshes other screens call.
#pragma once

#include <array>
#include <string>

#include "engine/ui/EditBox.h"
#include "manager/ChatInfor.h"
#include "manager/CommonUserInfor.h"
#include "ui/BaseScene.h"

namespace engine {
class Label;
namespace ui {
class Button;
class ListView;
}  // namespace ui
}  // namespace engine
class VOQButton;

class MainMenuScene : public BaseScene, public engine::ui::EditBoxDelegate {
 public:
  // The mode buttons, by index: shop, score versus, time versus, classic.
  static constexpr int kModeButtonCount = 4;
  static const std::array<const char*, kModeButtonCount> kModeButtonNames;
  static const std::array<const char*, kModeButtonCount> kModeButtonKeys;
  static constexpr const char* kStoreButton = "mmStoreButton";
  static constexpr const char* kSoloScoreButton = "mmSoloScoreButton";
  static constexpr const char* kSoloTimeButton = "mmSoloTimeButton";
  static constexpr const char* kClassicButton = "mmClassicButton";
  static constexpr const char* kMenuLabel = "menuLabel";

  // The player's panel and its children.
  static constexpr const char* kUserInfo = "userInfor";
  static constexpr const char* kAvatarBg = "avatarBg";
  static constexpr const char* kAvatarBorder = "avatarBorder";
  static constexpr const char* kNameLabel = "userNameLabel";
  static constexpr const char* kMoneyLabel = "uerMoneyLabel";
  static constexpr const char* kScoreLabel = "uerScoreLabel";
  static constexpr const char* kHintLabel = "hintItemNumLabel";
  static constexpr const char* kShuffleLabel = "shuffleItemNumLabel";
  static constexpr const char* kAddingTimeLabel = "addingTimeItemNumLabel";

  // The leaderboard panel.
  static constexpr const char* kLeaderboardTitle = "leaderboardTitle";
  static constexpr const char* kLeaderboardTitleLabel = "leaderboardTitleLable";
  static constexpr const char* kLeaderboardList = "leaderboardListView";
  static constexpr const char* kClassicTab = "classicTopCheckbox";
  static constexpr const char* kMoneyTab = "moneyTopCheckbox";
  static constexpr const char* kRowPrefix = "item";
  static constexpr const char* kRowPlayerName = "playerName";
  static constexpr const char* kRowPlayerScore = "playerScore";
  static constexpr const char* kRowRank = "rankLabel";
  static constexpr const char* kRowMedal = "medal";
  static constexpr const char* kClipper = "clipper";
  static constexpr const char* kSweepContent = "content";

  // The chat, and our own names for the other buttons and the red dot.
  static constexpr const char* kChatLayer = "chatLayer";
  static constexpr const char* kChatButton = "chatButton";
  static constexpr const char* kSendButton = "sendButton";
  static constexpr const char* kAdMoneyButton = "adMoneyButton";
  static constexpr const char* kAboutButton = "aboutButton";
  static constexpr const char* kSettingsButton = "settingsButton";
  static constexpr const char* kAchievementButton = "achievementButton";
  static constexpr const char* kRedDot = "redDot";
  static constexpr const char* kLeafName = "glowPoint";
  static constexpr const char* kFlyingIconName = "flyingItemIcon";
  static constexpr const char* kLeafSchedule = "createLeaf";

  static constexpr int kBackgroundZ = 0;
  static constexpr int kUnicornZ = 1;
  static constexpr int kLogoZ = 2;
  static constexpr int kUserInfoZ = 3;
  static constexpr int kLeaderboardZ = 4;
  static constexpr int kButtonZ = 6;
  static constexpr int kPopupZ = 7;
  static constexpr int kChatZ = 9;
  static constexpr int kRenamingZ = 11;
  static constexpr int kAdLayerZ = 1000;
  static constexpr int kNoNetworkPopupZ = 1000;
  static constexpr int kRewardToastZ = 100;
  static constexpr int kFlyingIconZ = 10000;
  static constexpr int kAdsRewardMoney = 1000;
  static constexpr int64_t kLowestVersusMoney = 1000;
  static constexpr int kShownNameLength = 13;
  static constexpr float kAvatarScale = 0.55f;

  static MainMenuScene* createScene();
  static MainMenuScene* create() { return createScene(); }
  bool init() override;
  void update(float dt) override;
  void onExit() override;
  // Ends the application.
  void onBack(engine::Ref* sender) override;

  virtual void onPlayButtonPressed(engine::Ref* sender);
  virtual void updateUIWhenLanguageChanged();
  virtual void updateUIWhenNameChanged();
  virtual void updateUIWhenMoneyChanged();
  virtual void updateUIWhenSupportItemChanged(bool hint, bool shuffle, bool addingTime);
  virtual void updateUIWhenAvatarChanged();
  void editBoxEditingDidBegin(engine::ui::EditBox* editBox) override;
  void editBoxEditingDidEnd(engine::ui::EditBox* editBox) override;
  void editBoxEditingDidEndWithAction(engine::ui::EditBox* editBox,
                                      engine::ui::EditBoxDelegate::EditBoxEndAction action) override;
  void editBoxTextChanged(engine::ui::EditBox* editBox, const std::string& text) override;
  void editBoxReturn(engine::ui::EditBox* editBox) override;
  // The player's profile as analytics user properties, once per visit.
  virtual void setUserProperties();

  void initGUI();
  // A player still called "NONAME" must choose a name first.
  void hasNameChanged();
  // A stake left at risk by a match that was not finished is charged now, once.
  void hasUserExitedTheGameIllegally();
  void addNewChat(ChatInfor message);
  // One falling glow point.
  void createLeaf(float dt);
  // Kind 0: the menu's watch-an-ad reward of 1000 coins.
  void updateUIWhenAdsShowSuccess(int kind);

  // Press handlers.
  void onModeButtonClicked(int index);
  void onAdMoneyButtonClicked();
  void onChatButtonClicked(engine::ui::Button* button, engine::Node* chatLayer);
  void onUserPanelClicked();
  void onAboutClicked();
  void onSettingsClicked();
  void onAchievementClicked();
  void onLeaderboardTabClicked(bool moneyTab);

  bool getIsMoneyLeaderboardSelected() const { return isMoneyLeaderboardSelected; }

 protected:
  MainMenuScene() = default;

 private:
  void buildUserPanel();
  void buildLeaderboard();
  void buildModeButtons();
  void buildChat();
  void buildCornerButtons();
  // Rebuilds the rows from the selected list: ranks and medals with them.
  void refreshLeaderboardList();
  void addLeaderboardRow(engine::ui::ListView* list, int index, const CommonUserInfor& entry);
  void paintTabs();

  void buildBackground();
  void addButterflies(engine::Node* host, engine::Node* target);
  void buildUnicorn();
  void buildLogo();
  void flySupportItemIcons(engine::Node* label, const std::string& iconFrame);
  // A light band sliding across `host` inside the shape of its own picture.
  struct Sweep {
    float scaleX, scaleY;
    bool centredY;  // starts at -h / 2 (else at 0)
    float move, firstWait, secondWait;
  };
  static void addLightSweep(engine::Node* host, const std::string& hostFrame, const Sweep& sweep);
  // The chat panel's own calls, kept in one place.
  engine::Node* createChatPanel();
  static void showChatPanel(engine::Node* chatLayer);

  bool isMoneyLeaderboardSelected = false;
};
