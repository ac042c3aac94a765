// AvatarChangePopup.h - the popup where the player picks a built-in avatar or the social-network picture.
#pragma once

#include <vector>

#include "ui/BaseLayer.h"

namespace engine {
class Sprite;
}

class AvatarChangePopup : public BaseLayer {
 public:
  static constexpr const char* kPanel = "avatarPanel";
  static constexpr const char* kExitButton = "exitButton";
  static constexpr const char* kAvatarListView = "avatarListView";
  static constexpr const char* kSelectedBorder = "selectedAvBorder";
  static constexpr const char* kFacebookCheckbox = "facebookCheckbox";
  static constexpr const char* kCheckBoxIcon = "checkBoxIcon";
  static constexpr const char* kAvatarButtonFormat = "avatarButton%02d";  // our own, for the player's taps
  static constexpr const char* kPictureFormat = "avatars/av_%02d.png";
  static constexpr int kAvatarCount = 8;
  static constexpr uint8_t kOpacity = 127;
  static constexpr uint8_t kIconOn = 255;
  static constexpr uint8_t kIconOff = 127;
  // A column of the list is 104 wide and its two avatars sit 52 from its ends: each avatar, its
  // selection ring included, is fitted into a 102 square so no ring is cut at the list's edges.
  static constexpr float kAvatarBox = 102.0f;

  static AvatarChangePopup* createLayer();
  static AvatarChangePopup* create() { return createLayer(); }

  void onExitButtonPressed(engine::Ref* sender) override;

  AvatarChangePopup() = default;

 protected:
  virtual bool setUp();

 private:
  bool build();
  void onAvatarPressed(int n);
  void onCheckBoxPressed();
  // Shows the border of avatar n only; an n outside 1-8 shows none.
  void showBorderOf(int n);
  void refreshProfile();

  std::vector<engine::Sprite*> selectedBorders;  // entry n - 1 belongs to avatar n; owned by the scene graph
  engine::Node* panel = nullptr;
};
