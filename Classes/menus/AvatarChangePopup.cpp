// AvatarChangePopup.cpp - the eight built-in avatars in a list, the social-picture check box, and the saves.
#include "menus/AvatarChangePopup.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ListView.h"
#include "manager/AnimationManager.h"
#include "manager/EventLoggerManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "menus/UserProfileLayer.h"
#include "voq_lib/VOQButton.h"

// Lets the player choose between the built-in avatars and the social picture, and saves each
// choice at once. build makes the list and the check box from the stored avatar and collects the
// selection rings in selectedBorders. The two tap handlers then follow the same path: save through
// UserManager, set the check box icon, move the ring with showBorderOf, log the event and refresh
// the profile behind the popup. The stored avatar holds both a flag and an index, so the built-in
// choice survives while the social picture is in use.
AvatarChangePopup* AvatarChangePopup::createLayer() {
  auto* popup = engine::makeRef<AvatarChangePopup>();
  if (!popup) return nullptr;
  return engine::initOrNull(popup, popup->setUp());
}

bool AvatarChangePopup::setUp() {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  setOpacity(kOpacity);
  return build();
}

bool AvatarChangePopup::build() {
  // Read once, so the ring and the check box icon start from the same stored state.
  const Avatar stored = UserManager::getInstance()->getAvatar();
  engine::Sprite* bg = engine::Sprite::createWithSpriteFrameName("popup/editing_avatar/bg.png");
  auto* exit = engine::ui::Button::create("settings/exit.png", "", "", engine::ui::TextureResType::PLIST);
  engine::ui::ListView* list = engine::ui::ListView::create();
  // Tested before anything is attached, so a missing picture stops the popup with no half-built
  // panel.
  if (bg == nullptr || exit == nullptr || list == nullptr) {
    engine::log("AvatarChangePopup: a picture is missing");
    return false;
  }
  panel = bg;
  panel->setName(kPanel);
  panel->setPosition(visibleOrigin + engine::Vec2(visibleSize.width / 2, visibleSize.height / 2));
  addChild(panel);
  const engine::Size size = panel->getContentSize();
  exit->setName(kExitButton);
  // Heights are given down from the panel's top edge: in a panel 600 high this is y 571.
  exit->setPosition(engine::Vec2(572, size.height - 29));
  exit->addClickEventListener([this](engine::Ref* sender) { onExitButtonPressed(sender); });
  panel->addChild(exit);

  list->setName(kAvatarListView);
  list->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  list->setContentSize(engine::Size(494, 230));
  list->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  list->setIgnoreAnchorPointForPosition(false);
  list->setItemsMargin(26);
  list->setScrollBarEnabled(false);
  list->setBounceEnabled(true);
  list->setTouchEnabled(true);
  list->setPosition(engine::Vec2(size.width / 2, size.height - 155));
  panel->addChild(list);

  // Two avatars per column make 4 columns for 8 avatars. An odd kAvatarCount would lose its last
  // avatar in the halving.
  for (int c = 0; c < kAvatarCount / 2; ++c) {
    engine::ui::Button* column = engine::ui::Button::create();
    column->setScale9Enabled(true);
    column->setContentSize(engine::Size(104, 226));
    for (int k = 0; k < 2; ++k) {
      // Avatars are numbered from 1, down each column: column 0 holds 1 and 2, column 3 holds 7
      // and 8.
      const int n = 2 * c + 1 + k;
      VOQButton* button = VOQButton::create("avatars/border.png", "", "", engine::ui::TextureResType::PLIST);
      if (button == nullptr) return false;
      char name[32];
      std::snprintf(name, sizeof(name), kAvatarButtonFormat, n);
      button->setName(name);
      // The upper avatar sits at y 174 and the lower at 52. Their centres are 122 apart, which
      // leaves 20 between two boxes of 102.
      button->setPosition(engine::Vec2(52, k == 0 ? 226 - 52 : 226 - 174));
      const engine::Size b = button->getContentSize();
      char frame[32];
      std::snprintf(frame, sizeof(frame), kPictureFormat, n);
      if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(frame)) {
        picture->setPosition(engine::Vec2(b.width / 2, b.height / 2));
        // The negative order puts the picture behind the button's border. A missing picture leaves
        // just the border.
        button->addChild(picture, -1);
      }
      engine::Sprite* border = engine::Sprite::createWithSpriteFrameName("avatars/selected_border.png");
      // A skipped ring would shift the later entries of selectedBorders, whose position stands for
      // the avatar number, so build gives up instead.
      if (border == nullptr) return false;
      const engine::Size ring = border->getContentSize();
      const float widest = std::max({b.width, b.height, ring.width, ring.height});
      // Scales down only: a ring 120 wide gives 102 / 120 = 0.85, while anything up to 102 keeps
      // its size. The picture and ring are children and shrink with the button.
      if (widest > kAvatarBox) button->setScale(kAvatarBox / widest);
      border->setName(kSelectedBorder);
      border->setPosition(engine::Vec2(b.width / 2, b.height / 2));
      button->addChild(border);
      selectedBorders.push_back(border);
      button->addClickEventListener([this, n](engine::Ref*) { onAvatarPressed(n); });
      column->addChild(button);
    }
    list->pushBackCustomItem(column);
  }
  // 0 matches no avatar, so no ring shows while the social picture is in use.
  showBorderOf(stored.useSocialPicture ? 0 : stored.index);

  VOQButton* checkBox = VOQButton::create();
  if (checkBox != nullptr) {
    checkBox->setScale9Enabled(true);
    checkBox->setContentSize(engine::Size(80, 80));
    checkBox->setName(kFacebookCheckbox);
    checkBox->setPosition(engine::Vec2(401, size.height - 316));
    if (engine::Sprite* icon =
            engine::Sprite::createWithSpriteFrameName("popup/editing_avatar/fb_checkbox.png")) {
      icon->setName(kCheckBoxIcon);
      icon->setPosition(engine::Vec2(40, 40));
      icon->setOpacity(stored.useSocialPicture ? kIconOn : kIconOff);
      checkBox->addChild(icon);
    }
    // Without a Facebook ID the box is hidden but still in the tree, so the handlers can look it
    // up as usual.
    checkBox->setVisible(!UserManager::getInstance()->getFacebookID().empty());
    checkBox->addClickEventListener([this](engine::Ref*) { onCheckBoxPressed(); });
    panel->addChild(checkBox);
  }
  AnimationManager::zoomInEffect(panel);
  return true;
}

// Entry i stands for avatar i + 1: for n = 3 entry 2 is shown and the others are hidden.
void AvatarChangePopup::showBorderOf(int n) {
  for (size_t i = 0; i < selectedBorders.size(); ++i)
    selectedBorders[i]->setVisible(static_cast<int>(i) + 1 == n);
}

// Choosing a built-in avatar also turns the social picture off, in the saved flag and on the check
// box icon.
void AvatarChangePopup::onAvatarPressed(int n) {
  SoundManager::playClickEffect();
  UserManager::getInstance()->setAvatar(Avatar{false, n}, UserManager::SAVE_LOCAL_AND_SERVER);
  engine::Node* box = panel->getChildByName(kFacebookCheckbox);
  // The box or its icon can be absent when its picture was not found; the choice is saved all the
  // same.
  if (engine::Node* icon = box == nullptr ? nullptr : box->getChildByName(kCheckBoxIcon))
    icon->setOpacity(kIconOff);
  showBorderOf(n);
  EventLoggerManager::getInstance()->logEvent("change_avatar_clicked_num",
                                              {services::analytics::Parameter("is_fb_avatar", "false"),
                                               services::analytics::Parameter("avtar_id", n)});
  refreshProfile();
}

// Toggles the social picture. `stored` keeps the state from before the tap, so each later use of
// its flag selects the opposite.
void AvatarChangePopup::onCheckBoxPressed() {
  SoundManager::playClickEffect();
  const Avatar stored = UserManager::getInstance()->getAvatar();
  engine::Node* box = panel->getChildByName(kFacebookCheckbox);
  if (engine::Node* icon = box == nullptr ? nullptr : box->getChildByName(kCheckBoxIcon))
    icon->setOpacity(stored.useSocialPicture ? kIconOff : kIconOn);
  // The index is saved unchanged, so unticking the box brings back the avatar chosen before.
  UserManager::getInstance()->setAvatar(Avatar{!stored.useSocialPicture, stored.index},
                                        UserManager::SAVE_LOCAL_AND_SERVER);
  showBorderOf(stored.useSocialPicture ? stored.index : 0);
  EventLoggerManager::getInstance()->logEvent(
      "change_avatar_clicked_num",
      {services::analytics::Parameter("is_fb_avatar", stored.useSocialPicture ? "false" : "true"),
       services::analytics::Parameter("avtar_id", stored.index)});
  refreshProfile();
}

void AvatarChangePopup::refreshProfile() {
  // Called after the save, so the profile is told once the new choice is set. Under any other
  // parent nothing happens.
  if (auto* profile = dynamic_cast<UserProfileLayer*>(getParent())) profile->updateUIWhenAvatarChanged();
}

void AvatarChangePopup::onExitButtonPressed(engine::Ref*) {
  SoundManager::playClickEffect();
  removeFromParentAndCleanup(true);
}
