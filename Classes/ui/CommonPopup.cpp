// CommonPopup.cpp - the message popup's panel, text and buttons, and callbacks that may close it.
#include "ui/CommonPopup.h"

#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/text/RichTextMarkup.h"
#include "engine/ui/RichText.h"
#include "manager/AnimationManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "voq_lib/VOQButton.h"

namespace {

// Gives null when the button cannot be created; build checks for that before it attaches either
// button. The title goes through the language manager, so titleKey is a text key and not the shown
// words.
VOQButton* makeButton(const char* frame, const char* titleKey, float x, float y) {
  VOQButton* button = VOQButton::create(frame, "", "", engine::ui::TextureResType::PLIST);
  if (button == nullptr) return nullptr;
  button->setPosition(engine::Vec2(x, y));
  button->setPressedActionEnabled(true);
  button->setTitleFontName(CommonPopup::kButtonFont);
  button->setTitleFontSize(CommonPopup::kButtonFontSize);
  button->setTitleText(LanguageManager::getInstance()->getStringForKey(titleKey));
  if (engine::Label* title = button->getTitleRenderer()) title->enableBold();
  return button;
}

}  // namespace

CommonPopup* CommonPopup::createLayer(const std::string& text, bool richText, bool localise) {
  auto* popup = engine::makeRef<CommonPopup>();
  if (!popup) return nullptr;
  return engine::initOrNull(popup, popup->init(text, richText, localise));
}

// The order matters: the base set-up notes the visible area that the panel is placed from, build
// creates the named buttons, and only then can wire find them. A false from any step ends the
// set-up before the handlers and the zoom.
bool CommonPopup::init(const std::string& text, bool richText, bool localise) {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  // The colour starts opaque and the opacity is lowered here: 191 of 255 leaves about a quarter of
  // the screen behind showing through.
  setOpacity(kOpacity);
  const std::string shown = localise ? LanguageManager::getInstance()->getStringForKey(text) : text;
  if (!build(shown, richText)) return false;
  wire();
  // Only the panel is zoomed, so the dimming layer keeps covering the screen during the effect.
  AnimationManager::zoomInEffect(getChildByName(kBackground));
  return true;
}

bool CommonPopup::build(const std::string& shown, bool richText) {
  engine::Sprite* panel = PopupPanel::build(this);
  if (panel == nullptr) return false;
  // The shared panel comes with its close button visible. It is hidden here but still gets its
  // handler in wire, so setBackButtonVisible(true) is all a caller needs to offer it.
  setBackButtonVisible(false);
  const engine::Size size = panel->getContentSize();
  // Heights are measured down from the panel's top edge, while y grows upwards: on a panel 500
  // high, an offset of 190 gives y = 310.
  const engine::Vec2 textPlace(size.width / 2, size.height - kTextTopOffset);

  if (richText) {
    // Escaped, so a text with '&' or '<' shows as it is instead of breaking the markup.
    const std::string markup = std::string("<font face='") + kRichFont + "' size='30'><b>" +
                               engine::escapeRichText(shown) + "</></font>";
    engine::ui::RichText* content = engine::ui::RichText::createWithXML(markup);
    if (content == nullptr) return false;
    // Turns off sizing to the content, so that the box set on the next line holds and long text
    // wraps inside 80% of the panel's width.
    content->ignoreContentAdaptWithSize(false);
    content->setContentSize(engine::Size(0.8f * size.width, 0.8f * size.height));
    content->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    // The box reaches above the inner panel: the lines sit in its middle, around the text's place.
    content->setVerticalAlignment(engine::TextVAlignment::CENTER);
    content->setColor(kTextColour);
    content->setWrapMode(engine::ui::RichText::WrapMode::WRAP_PER_WORD);
    content->setPosition(textPlace);
    content->setName(kContentLabel);
    panel->addChild(content);
  } else {
    engine::Label* content = engine::Label::createWithBMFont(
        kBitmapFont, HelperManager::convertStringToUpperCase(shown), engine::TextHAlignment::CENTER);
    if (content == nullptr) return false;
    content->setPosition(textPlace);
    panel->addChild(content);
  }

  VOQButton* ok = makeButton(kOkFrame, "STR_OK", kOkX, size.height - kButtonTopOffset);
  VOQButton* exit = makeButton(kExitFrame, "STR_EXIT", kExitX, size.height - kButtonTopOffset);
  // Both buttons are checked before either is added, so the panel never holds just one of them.
  if (ok == nullptr || exit == nullptr) return false;
  ok->setName(kOkButton);
  panel->addChild(ok);
  exit->setName(kExitButton);
  panel->addChild(exit);
  return true;
}

// Each handler calls the virtual method instead of holding the logic itself, so a subclass's
// override takes effect. The lambdas keep a bare pointer to the popup, whose panel holds the
// buttons.
void CommonPopup::wire() {
  PopupPanel::onClick(this, kOkButton, [this](engine::Ref* sender) { onOKButtonPressed(sender); });
  PopupPanel::onClick(this, kExitButton, [this](engine::Ref* sender) { onExitButtonPressed(sender); });
  PopupPanel::onClick(this, kBackButton, [this](engine::Ref* sender) { onBackButtonPressed(sender); });
}

// Does nothing when the panel or the button is not there, as before a successful init.
void CommonPopup::setExitButtonVisible(bool visible) {
  if (engine::Node* button = PopupPanel::find(this, kExitButton)) button->setVisible(visible);
}

void CommonPopup::setBackButtonVisible(bool visible) {
  if (engine::Node* button = PopupPanel::find(this, kBackButton)) button->setVisible(visible);
}

void CommonPopup::onOKButtonPressed(engine::Ref* /*sender*/) {
  // The callback may remove the popup or replace its own callback: hold both while it runs.
  engine::RefPtr<CommonPopup> hold(this);
  // The call goes through a local copy: if the callback sets a new OK callback, the member changes
  // but the function still running is not destroyed.
  const std::function<void()> callback = okCallback;
  if (callback) callback();
}

void CommonPopup::onBackButtonPressed(engine::Ref* /*sender*/) {
  engine::RefPtr<CommonPopup> hold(this);
  SoundManager::playClickEffect();
  removeIfAttached();
}

// The exit callback runs while the popup is still attached, so it can still reach the parent. If
// it removes the popup itself, the last step finds no parent and does nothing; the hold keeps the
// object alive until then.
void CommonPopup::onExitButtonPressed(engine::Ref* /*sender*/) {
  engine::RefPtr<CommonPopup> hold(this);
  SoundManager::playClickEffect();
  const std::function<void()> callback = exitCallback;
  if (callback) callback();
  removeIfAttached();
}

// The parent check lets a handler finish normally when a callback has already detached the popup.
// Passing true also stops the popup's actions and clean-up follows for its children.
void CommonPopup::removeIfAttached() {
  if (getParent() != nullptr) removeFromParent(true);
}
