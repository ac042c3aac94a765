// NoNetworkPopup.cpp - the no-network panel: picture, message and close button, shown without animation.
#include "ui/NoNetworkPopup.h"

#include "engine/scene/Label.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"

// Gives a hidden-or-shown panel popup its nodes first and its close handler second, since the
// handler is bound by looking the button up by name. The same button can later be hidden without
// losing that handler.
NoNetworkPopup* NoNetworkPopup::createLayer() {
  auto* popup = engine::makeRef<NoNetworkPopup>();
  if (!popup) return nullptr;
  return engine::initOrNull(popup, popup->init());
}

bool NoNetworkPopup::init() {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  // 127 of 255 dims the screen behind by about half.
  setOpacity(kOpacity);
  if (!build()) return false;
  PopupPanel::onClick(this, kBackButton, [this](engine::Ref* sender) { onExitButtonPressed(sender); });
  return true;
}

// The shared panel is attached to the layer before the picture and message are made, so a false
// return can leave a bare panel on it; init then fails as well.
bool NoNetworkPopup::build() {
  engine::Sprite* panel = PopupPanel::build(this);
  if (panel == nullptr) return false;
  const engine::Size size = panel->getContentSize();

  engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(kPictureFrame);
  engine::Label* message =
      engine::Label::createWithTTF(LanguageManager::getInstance()->getStringForKey("STR_NONETWORK"), kFont,
                                   kFontSize, engine::Size::ZERO, engine::TextHAlignment::CENTER);
  if (picture == nullptr || message == nullptr) return false;
  picture->setName(kPicture);
  // Both offsets count down from the panel's top, which puts the message 293.5 - 164 = 129.5 below
  // the picture.
  picture->setPosition(size.width / 2, size.height - kPictureTopOffset);
  panel->addChild(picture);
  message->setName(kMessage);
  message->setPosition(size.width / 2, size.height - kTextTopOffset);
  panel->addChild(message);
  return true;
}

void NoNetworkPopup::setExitButtonVisible(bool visible) {
  if (engine::Node* button = PopupPanel::find(this, kBackButton)) button->setVisible(visible);
}

void NoNetworkPopup::onExitButtonPressed(engine::Ref* /*sender*/) {
  // Removal may drop the last reference to the popup, so this one keeps it alive until the method
  // returns.
  engine::RefPtr<NoNetworkPopup> hold(this);
  SoundManager::playClickEffect();
  if (getParent() != nullptr) removeFromParent(true);
}
