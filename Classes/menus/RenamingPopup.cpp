// RenamingPopup.cpp - the rename popup's panel, the name check through the one name rule, and the save.
#include "menus/RenamingPopup.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"
#include "manager/AdsManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "manager/UserNameRule.h"
#include "menus/UserProfileLayer.h"
#include "ui/ToastLayer.h"
#include "voq_lib/VOQButton.h"

// Builds a dimmed layer with a name box and takes the typed name through checkUserName to
// UserManager. createLayer hands out a popup only if setUp succeeds, which needs the panel, box
// and button pictures. Pressing OK has two endings: refuse keeps the popup open and frees the
// button after a delay, while an accepted name is saved, announced on the parent and followed by
// the popup's removal. The popup is also its box's delegate, which is how typing controls the
// banner.
RenamingPopup* RenamingPopup::createLayer() {
  auto* popup = engine::makeRef<RenamingPopup>();
  if (!popup) return nullptr;
  return engine::initOrNull(popup, popup->setUp());
}

// The colour is opaque black and the opacity then lowers it: 127 of 255 leaves the scene behind
// about half visible.
bool RenamingPopup::setUp() {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  setOpacity(kOpacity);
  return build();
}

bool RenamingPopup::build() {
  engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName(kPanelFrame);
  auto* exit = engine::ui::Button::create(kExitFrame, "", "", engine::ui::TextureResType::PLIST);
  editBox = engine::ui::EditBox::create(engine::Size(500, 39), kEditFrame, engine::ui::TextureResType::PLIST);
  okButton = VOQButton::create(kOkFrame, "", "", engine::ui::TextureResType::PLIST);
  // All four pieces are checked before any is attached or used, so a failure returns with nothing
  // half built. The caption further down is treated as optional instead.
  if (panel == nullptr || exit == nullptr || editBox == nullptr || okButton == nullptr) {
    engine::log("RenamingPopup: a picture is missing");
    return false;
  }
  LanguageManager* texts = LanguageManager::getInstance();
  const engine::Size size = panel->getContentSize();
  panel->setName(kBackground);
  panel->setScale(kPanelScale);
  panel->setPosition(visibleOrigin.x + visibleSize.width / 2, kPanelY);
  addChild(panel);

  exit->setName(kBackButton);
  // Undoes the scale the button inherits from the panel: 0.7801724 × 1.281768 is about 1, so it
  // shows at its own size. The box and the OK button do the same, so the two constants must change
  // together. Positions stay in the panel's unscaled units.
  exit->setScale(kCounterScale);
  // Vertical places are counted down from the panel's top edge, because y grows upwards from the
  // bottom.
  exit->setPosition(engine::Vec2(874, size.height - 53));
  exit->addClickEventListener([this](engine::Ref* sender) { onExitButtonPressed(sender); });
  panel->addChild(exit);

  // The caption gets no counter scale, so it shrinks with the panel: size 28 shows at about 22.
  engine::Label* caption =
      engine::Label::createWithTTF(texts->getStringForKey("STR_ENTER_NAME"), "fonts/UVNNhanNang.ttf", 28);
  if (caption != nullptr) {
    caption->setAnchorPoint(engine::Vec2(0, 0.5f));
    caption->setPosition(engine::Vec2(159.8f, size.height - 117));
    caption->setTextColor(engine::Color4B(110, 62, 25, 255));  // dark on the panel's light board
    panel->addChild(caption);
  }

  editBox->setName(kEditBox);
  editBox->setScale(kCounterScale);
  editBox->setPosition(engine::Vec2(size.width / 2, size.height - 168));
  editBox->setFontName("fonts/tahomabd.ttf");
  editBox->setFontSize(20);
  editBox->setFontColor(engine::Color3B(255, 0, 255));
  editBox->setTextHorizontalAlignment(engine::TextHAlignment::CENTER);
  editBox->setPlaceHolder("...");
  editBox->setPlaceholderFontName("fonts/tahoma.ttf");
  editBox->setPlaceholderFontSize(20);
  editBox->setPlaceholderFontColor(engine::Color3B(128, 128, 128));
  editBox->setReturnType(engine::ui::EditBox::KeyboardReturnType::DEFAULT);
  // Limits the length during typing; whether the name is acceptable is still decided by
  // checkUserName on OK.
  editBox->setMaxLength(kUserNameMaxLength);
  editBox->setInputMode(engine::ui::EditBox::InputMode::SINGLE_LINE);
  editBox->setDelegate(this);
  panel->addChild(editBox);

  okButton->setName(kOkButton);
  okButton->setScale(kCounterScale);
  okButton->setPressedActionEnabled(true);
  okButton->setPosition(engine::Vec2(708.5f, size.height - 241.5f));
  okButton->setTitleFontName("fonts/UVNNhanNang.ttf");
  okButton->setTitleFontSize(20);
  okButton->setTitleText(kOkCaption);
  okButton->addClickEventListener([this](engine::Ref*) { onOkButtonPressed(); });
  panel->addChild(okButton);
  return true;
}

// The button is a child of the panel, not of the popup, hence the two lookups. If either finds
// nothing, the call does nothing.
void RenamingPopup::setExitButtonVisible(bool visible) {
  engine::Node* panel = getChildByName(kBackground);
  engine::Node* button = panel == nullptr ? nullptr : panel->getChildByName(kBackButton);
  if (button != nullptr) button->setVisible(visible);
}

void RenamingPopup::onOkButtonPressed() {
  if (!okButton->isEnabled()) return;
  // Disabled before the check, so further presses are ignored while this one is handled. Only
  // refuse enables it again; on the accepted path the popup goes away.
  okButton->setEnabled(false);
  SoundManager::playClickEffect();
  switch (checkUserName(editBox->getText())) {
    case UserNameCheck::Empty:
      refuse("STR_TOAST_FOR_RENAMING01");
      return;
    case UserNameCheck::Refused:
      refuse("STR_TOAST_FOR_RENAMING02");
      return;
    case UserNameCheck::Accepted:
      break;
  }
  UserManager::getInstance()->setUserName(editBox->getText(), UserManager::SAVE_LOCAL_AND_SERVER);

  // Fetched while the popup is still attached. The success toast goes on the parent, since a child
  // of the popup would disappear with it a moment later.
  engine::Node* parent = getParent();
  if (parent != nullptr) {
    ToastLayer* toast = ToastLayer::createToastLayer(
        parent, LanguageManager::getInstance()->getStringForKey("STR_TOAST_FOR_RENAMING03"),
        ToastLayer::TOAST_GREEN, ToastLayer::TOAST_TOP_CENTER);
    if (toast != nullptr) {
      toast->setName(kSuccessToast);
      parent->addChild(toast, kSuccessToastZOrder);
    }
  }
  // The cast gives null for a missing parent or one of another type, so only a UserProfileLayer is
  // told. The name is already stored by then.
  if (auto* profile = dynamic_cast<UserProfileLayer*>(parent)) profile->updateUIWhenNameChanged();
  // Kept last because the removal can destroy the popup; no member may be used after it.
  removeFromParentAndCleanup(true);
}

// Here the toast can sit on the popup itself, which stays open. The button comes back after
// kRefusedSeconds, 2 s, even when no toast could be made. The delay runs as an action of the
// popup, so it belongs to the popup's lifetime.
void RenamingPopup::refuse(const char* textKey) {
  ToastLayer* toast =
      ToastLayer::createToastLayer(this, LanguageManager::getInstance()->getStringForKey(textKey),
                                   ToastLayer::TOAST_RED, ToastLayer::TOAST_TOP_CENTER);
  if (toast != nullptr) addChild(toast, kToastZOrder);
  VOQButton* button = okButton;
  runAction(engine::Sequence::create(engine::DelayTime::create(kRefusedSeconds),
                                     engine::CallFunc::create([button] { button->setEnabled(true); })));
}

void RenamingPopup::onExitButtonPressed(engine::Ref*) {
  SoundManager::playClickEffect();
  removeFromParentAndCleanup(true);
}

void RenamingPopup::editBoxEditingDidBegin(engine::ui::EditBox*) { AdsManager::getInstance()->HideBannerAds(); }

void RenamingPopup::editBoxEditingDidEnd(engine::ui::EditBox*) { AdsManager::getInstance()->ShowBannerAds(1); }

void RenamingPopup::editBoxEditingDidEndWithAction(engine::ui::EditBox*,
                                                   engine::ui::EditBoxDelegate::EditBoxEndAction) {
  engine::log("editBoxEditingDidEndWithAction");
}

// Nothing is judged during typing; the text is read from the box when OK is pressed.
void RenamingPopup::editBoxTextChanged(engine::ui::EditBox*, const std::string&) {
  engine::log("editBoxTextChanged");
}

// The return key does not submit the name; only the OK button does.
void RenamingPopup::editBoxReturn(engine::ui::EditBox*) { engine::log("editBoxReturn"); }
