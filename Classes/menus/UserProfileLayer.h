// UserProfileLayer.h - the player's profile popup: name, avatar, money, best score, id and items, with the
// rename, avatar, buy, copy and social-login actions.
#pragma once

#include "ui/BaseLayer.h"

namespace engine {
class Sprite;
}

class UserProfileLayer : public BaseLayer {
 public:
  static constexpr const char* kBackground = "background";
  static constexpr const char* kLineName = "lineName";
  static constexpr const char* kLineMoney = "lineMoney";
  static constexpr const char* kLineRank = "lineRank";
  static constexpr const char* kLabelName = "labelName";
  static constexpr const char* kLabelMoney = "labelMoney";
  static constexpr const char* kLabelRank = "labelRank";
  static constexpr const char* kAvatarBg = "avatarBg";
  static constexpr const char* kAvatarBorder = "avatarBorder";
  static constexpr const char* kSupportItemFormat = "supportItem%02d";
  // Our own names for the buttons and labels the player presses or reads.
  static constexpr const char* kExitButton = "exitButton";
  static constexpr const char* kLoginButton = "loginButton";
  static constexpr const char* kRenameButton = "renameButton";
  static constexpr const char* kBuyButton = "buyButton";
  static constexpr const char* kChangeAvatarButton = "changeAvatarButton";
  static constexpr const char* kIdBox = "idBox";
  static constexpr const char* kIdLabel = "idLabel";
  static constexpr const char* kCopyButton = "copyButton";
  static constexpr const char* kCountLabel = "countLabel";

  static constexpr const char* kFont = "fonts/UVNNhanNang.ttf";
  // Space kept between a row's value and its button or end.
  static constexpr float kValueGap = 10.0f;
  static constexpr const char* kMaskFrame = "user_avatar.png";
  static constexpr const char* kRefreshMaskFrame = "profile/avatar_bg.png";
  static constexpr int kIdCharacters = 22;
  static constexpr int kPopupZOrder = 100;
  static constexpr int kShopZOrder = 1000;
  static constexpr int kMenuZOrder = 7;
  static constexpr uint8_t kOpacity = 127;
  // The buttons accept presses once the entrance has shown them.
  static constexpr float kEntranceSeconds = 1.2f;

  static UserProfileLayer* createLayer();
  static UserProfileLayer* create() { return createLayer(); }

  void onExitButtonPressed(engine::Ref* sender) override;
  void updateUIWhenNameChanged();
  void updateUIWhenAvatarChanged();

  UserProfileLayer() = default;

 protected:
  virtual bool setUp();

 private:
  void build();
  void wire();
  void playEntrance();
  void onLogin();
  void onRename();
  void onBuy();
  void onChangeAvatar();
  void onCopy();

  engine::Node* panel = nullptr;
  engine::Sprite* avatarBorder = nullptr;  // owned by the scene graph
  std::string shownUserId;                 // the id as it was when the layer was built
};
