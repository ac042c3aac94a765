// SettingsLayer.cpp - the settings popup's panel, switches and choosers, and the refreshes they cause.
#include "ui/SettingsLayer.h"

#include <cstdio>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "manager/AnimationManager.h"
#include "manager/EventLoggerManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "ui/ScreenRefresh.h"
#include "voq_lib/VOQButton.h"

namespace {

// Builds the settings panel as a tree of named children and later finds them again by those names
// to swap pictures and captions. Each arrow or switch handler plays the click, stores the new
// value in its manager and updates the panel. The choosers then ask the parent screen, through
// ScreenRefresh, to redraw from the stored value, so storing has to come first. Positions are kept
// as offsets from the panel's top edge and turned into engine coordinates by on().
struct Place {
  float x;
  float topOffset;  // the y is the panel's height minus this
};

constexpr Place kExitPlace{695.0f, 124.0f};
constexpr float kTitleTopOffset = 72.0f;
// Indexed by row: music, sound, vibration. kCheckboxNames, the settings array in build() and the
// switch in onCheckboxChanged() follow the same order, so a change to one has to be made in all
// four.
constexpr Place kCheckboxPlaces[3] = {{260.5f, 192.5f}, {534.5f, 192.5f}, {260.5f, 272.5f}};
constexpr float kOnCaptionX = 39.0f;
constexpr float kOffCaptionX = 110.0f;
constexpr float kPulseScale = 0.9f;
constexpr float kPulseSeconds = 0.1f;

struct ChooserPlaces {
  Place right, left, icon;
};
// Row 0 is the language and row 1 the tile set; buildChooser() tells them apart by that index
// alone.
constexpr ChooserPlaces kChooserPlaces[2] = {
    {{593.0f, 275.0f}, {412.0f, 275.0f}, {502.0f, 275.0f}},   // language
    {{319.0f, 359.0f}, {138.0f, 359.0f}, {228.5f, 359.0f}}};  // tile set

// Node coordinates grow upwards, so the offset is taken from the height: on a panel 500 high,
// kExitPlace gives (695, 376).
engine::Vec2 on(const engine::Node* panel, const Place& place) {
  return engine::Vec2(place.x, panel->getContentSize().height - place.topOffset);
}

std::string text(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }

// A missing child arrives as null, fails the cast and is skipped, so callers pass getChildByName()
// results straight in.
void setFrame(engine::Node* node, const std::string& frame) {
  if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) sprite->setSpriteFrame(frame);
}

void setCaption(engine::Node* node, const char* key) {
  if (auto* label = dynamic_cast<engine::Label*>(node)) label->setString(text(key));
}

// Running actions are stopped first, or quick toggling would leave two scale sequences pulling at
// one caption. Both steps aim at absolute scales, so a pulse cut short still ends at 1.0 after the
// next one.
void pulse(engine::Node* caption) {
  caption->stopAllActions();
  caption->runAction(engine::Sequence::create(engine::ScaleTo::create(kPulseSeconds, kPulseScale),
                                              engine::ScaleTo::create(kPulseSeconds, 1.0f), nullptr));
}

engine::Label* makeCaption(const char* key) {
  engine::Label* caption =
      engine::Label::createWithTTF(text(key), SettingsLayer::kCaptionFont, SettingsLayer::kCaptionFontSize);
  if (caption != nullptr) caption->enableBold();
  return caption;
}

// Both arrows share one picture, which is flipped for the left side. The result is null when the
// button can't be created, and buildChooser() checks for that.
VOQButton* makeArrow(const engine::Vec2& position, bool mirrored) {
  VOQButton* arrow = VOQButton::create(SettingsLayer::kArrowFrame, SettingsLayer::kArrowFrame,
                                       SettingsLayer::kArrowFrame, engine::ui::TextureResType::PLIST);
  if (arrow == nullptr) return nullptr;
  arrow->setPosition(position);
  arrow->setPressedActionEnabled(true);
  arrow->setPressedColor(engine::Color3B::ORANGE);
  arrow->setFlippedX(mirrored);
  return arrow;
}

}  // namespace

SettingsLayer* SettingsLayer::createLayer() {
  auto* layer = engine::makeRef<SettingsLayer>();
  if (!layer) return nullptr;
  return engine::initOrNull(layer, layer->init());
}

bool SettingsLayer::init() {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  // The colour is set with full alpha, so the opacity has to be lowered afterwards: 127 of 255
  // lets about half of the screen below show through.
  setOpacity(kOpacity);
  return build();
}

// Any piece that can't be created makes this return false, which init() passes on, so a panel with
// missing parts is reported as a failure.
bool SettingsLayer::build() {
  engine::Sprite* background = engine::Sprite::createWithSpriteFrameName(kPanelFrame);
  if (background == nullptr) return false;
  // panel() looks this name up; without it the later refreshes would find nothing to update.
  background->setName(kBackground);
  background->setPosition(
      engine::Vec2(visibleOrigin.x + visibleSize.width / 2, visibleOrigin.y + visibleSize.height / 2));
  addChild(background);
  const engine::Size size = background->getContentSize();

  VOQButton* exit = VOQButton::create(kExitFrame, kExitFrame, kExitFrame, engine::ui::TextureResType::PLIST);
  if (exit == nullptr) return false;
  exit->setName(kExitButton);
  exit->setPressedActionEnabled(true);
  exit->setPosition(on(background, kExitPlace));
  exit->addClickEventListener([this](engine::Ref* sender) { onExitButtonPressed(sender); });
  background->addChild(exit);

  const std::string language = LanguageManager::getInstance()->getCurrentLanguage();
  engine::Sprite* title = engine::Sprite::createWithSpriteFrameName(frameName(kTitleFormat, language));
  if (title == nullptr) return false;
  title->setName(kTitle);
  title->setPosition(engine::Vec2(size.width / 2, size.height - kTitleTopOffset));
  background->addChild(title);

  const UserManager* user = UserManager::getInstance();
  // Listed in row order, so that settings[row] belongs to kCheckboxNames[row].
  const bool settings[3] = {user->IsMusicOn(), user->IsSoundOn(), user->IsVibrationOn()};
  for (int row = 0; row < 3; ++row)
    if (!buildCheckbox(background, row, settings[row])) return false;
  for (int row = 0; row < 2; ++row)
    if (!buildChooser(background, row)) return false;

  // Started last, so a build that fails above starts no entrance.
  AnimationManager::zoomInEffect(background);
  return true;
}

// Both captions exist from the start, at different x positions, and only their visibility is
// switched. All three pieces are checked before the first is attached, so a failure adds no
// partial row.
bool SettingsLayer::buildCheckbox(engine::Node* background, int row, bool isOn) {
  engine::ui::CheckBox* box =
      engine::ui::CheckBox::create(kCheckboxOffFrame, kCheckboxOffFrame, kCheckboxOnFrame, kCheckboxOnFrame,
                                   kCheckboxOnFrame, engine::ui::TextureResType::PLIST);
  engine::Label* onTitle = makeCaption("STR_SETTINGS_CHECBOX_ON");
  engine::Label* offTitle = makeCaption("STR_SETTINGS_CHECBOX_OFF");
  if (box == nullptr || onTitle == nullptr || offTitle == nullptr) return false;
  box->setName(kCheckboxNames[row]);
  box->setPosition(on(background, kCheckboxPlaces[row]));
  background->addChild(box);

  const float middle = box->getContentSize().height / 2;
  onTitle->setName(kOnTitle);
  onTitle->setPosition(engine::Vec2(kOnCaptionX, middle));
  box->addChild(onTitle);
  offTitle->setName(kOffTitle);
  offTitle->setPosition(engine::Vec2(kOffCaptionX, middle));
  offTitle->setTextColor(engine::Color4B(220, 220, 220, 255));
  box->addChild(offTitle);

  onTitle->setVisible(isOn);
  offTitle->setVisible(!isOn);
  // The stored state is applied before the listener is attached, so building the row can't reach
  // onCheckboxChanged(), which would click and store the setting again.
  box->setSelected(isOn);
  // The captions are captured as bare pointers; they are children of the box that holds this
  // listener.
  box->addEventListener([this, row, onTitle, offTitle](engine::Ref*, engine::ui::CheckBox::EventType type) {
    onCheckboxChanged(row, type, onTitle, offTitle);
  });
  return true;
}

bool SettingsLayer::buildChooser(engine::Node* background, int row) {
  const ChooserPlaces& places = kChooserPlaces[row];
  const bool isLanguage = row == 0;
  VOQButton* right = makeArrow(on(background, places.right), false);
  VOQButton* left = makeArrow(on(background, places.left), true);
  // The argument type picks the frameName() overload: the language code goes in as a string, the
  // tile set as a number, so tile set 2 gives "settings/tile_set_02.png".
  const std::string iconFrame =
      isLanguage
          ? frameName(kLanguageIconFormat, LanguageManager::getInstance()->getCurrentLanguage())
          : frameName(kTileSetIconFormat, static_cast<int>(UserManager::getInstance()->getTileSetType()));
  engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(iconFrame);
  if (right == nullptr || left == nullptr || icon == nullptr) return false;

  right->setName(isLanguage ? kLanguageRightArrow : kTileSetRightArrow);
  left->setName(isLanguage ? kLanguageLeftArrow : kTileSetLeftArrow);
  // With two languages, stepping left and stepping right lead to the same one, so both arrows
  // share a handler without a direction.
  if (isLanguage) {
    right->addClickEventListener([this](engine::Ref*) { onLanguageArrow(); });
    left->addClickEventListener([this](engine::Ref*) { onLanguageArrow(); });
  } else {
    right->addClickEventListener([this](engine::Ref*) { onTileSetArrow(true); });
    left->addClickEventListener([this](engine::Ref*) { onTileSetArrow(false); });
  }
  background->addChild(right);
  background->addChild(left);
  icon->setName(isLanguage ? kLanguageIcon : kTileSetIcon);
  icon->setPosition(on(background, places.icon));
  background->addChild(icon);
  return true;
}

void SettingsLayer::onCheckboxChanged(int row, engine::ui::CheckBox::EventType type, engine::Node* onTitle,
                                      engine::Node* offTitle) {
  // Before the change: switching the sound off still clicks, switching it on is silent.
  SoundManager::playClickEffect();
  // The event type carries the new state, so the box itself isn't queried.
  const bool value = type == engine::ui::CheckBox::EventType::SELECTED;
  onTitle->setVisible(value);
  offTitle->setVisible(!value);
  pulse(value ? onTitle : offTitle);
  UserManager* user = UserManager::getInstance();
  switch (row) {
    case 0:
      user->setMusicSetting(value);
      break;
    case 1:
      user->setSoundSetting(value);
      break;
    // Row 2, the vibration switch, lands here.
    default:
      user->setVibrationSetting(value);
      break;
  }
}

// Both arrows step to the same other set; `right` only decides whether the change is logged.
void SettingsLayer::onTileSetArrow(bool right) {
  SoundManager::playClickEffect();
  UserManager* user = UserManager::getInstance();
  const int tileSet = nextTileSet(static_cast<int>(user->getTileSetType()));
  user->setTileSetType(static_cast<TILE_SET>(tileSet));
  if (right) {
    EventLoggerManager::getInstance()->logEvent(
        kTileSetEvent, {{kTileSetEventParameter, tileSet == 2 ? "2d_Animals" : "3d_Animals"}});
  }
  // The number is read back from the user manager instead of reusing `tileSet`, so the icon shows
  // what was really stored.
  if (engine::Node* background = panel())
    setFrame(background->getChildByName(kTileSetIcon),
             frameName(kTileSetIconFormat, static_cast<int>(user->getTileSetType())));
  // Has to follow setTileSetType(), because the screen redraws from the stored set.
  ScreenRefresh::tileSetChanged(getParent());
}

// The language is switched first, as the icon, the title and the captions are all looked up from
// the current language. The icon is swapped here because updateUIWhenLanguageChanged() leaves it
// alone.
void SettingsLayer::onLanguageArrow() {
  SoundManager::playClickEffect();
  LanguageManager* language = LanguageManager::getInstance();
  language->setCurrentLanguage(nextLanguage(language->getCurrentLanguage()));
  if (engine::Node* background = panel())
    setFrame(background->getChildByName(kLanguageIcon),
             frameName(kLanguageIconFormat, language->getCurrentLanguage()));
  updateUIWhenLanguageChanged();
}

// The title is a picture for each language, so its frame is replaced, while the switch captions
// are labels that get new text. Without a panel it returns early and the parent isn't refreshed
// either.
void SettingsLayer::updateUIWhenLanguageChanged() {
  engine::Node* background = panel();
  if (background == nullptr) return;
  setFrame(background->getChildByName(kTitle),
           frameName(kTitleFormat, LanguageManager::getInstance()->getCurrentLanguage()));
  for (const char* name : kCheckboxNames) {
    engine::Node* box = background->getChildByName(name);
    if (box == nullptr) continue;
    setCaption(box->getChildByName(kOnTitle), "STR_SETTINGS_CHECBOX_ON");
    setCaption(box->getChildByName(kOffTitle), "STR_SETTINGS_CHECBOX_OFF");
  }
  ScreenRefresh::languageChanged(getParent());
}

void SettingsLayer::onExitButtonPressed(engine::Ref* /*sender*/) {
  // Removal drops the parent's reference while a listener of the layer's own button is still
  // running; this one keeps the layer alive until the method returns.
  engine::RefPtr<SettingsLayer> hold(this);
  SoundManager::playClickEffect();
  if (getParent() != nullptr) removeFromParent(true);
}

// "vi" gives "en", and anything else, an unknown code included, gives "vi".
std::string SettingsLayer::nextLanguage(const std::string& current) { return current == "vi" ? "en" : "vi"; }

// 1 gives 2 and 2 gives 1; a stored value outside that pair, such as 0, comes back to 1.
int SettingsLayer::nextTileSet(int current) { return current == 1 ? 2 : 1; }

// "vi" with kTitleFormat gives "settings/vi_title.png", while "fr" falls back to
// "settings/en_title.png". The result is cut at 63 characters.
std::string SettingsLayer::frameName(const char* format, const std::string& code) {
  // Only the two known codes reach a picture name.
  const std::string safe = (code == "vi" || code == "en") ? code : "en";
  char name[64];
  std::snprintf(name, sizeof(name), format, safe.c_str());
  return name;
}

// The format must hold exactly one int conversion, as kTileSetIconFormat does.
std::string SettingsLayer::frameName(const char* format, int number) {
  char name[64];
  std::snprintf(name, sizeof(name), format, number);
  return name;
}
