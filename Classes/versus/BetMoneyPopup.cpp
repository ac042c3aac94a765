// BetMoneyPopup.cpp - the stake popup's panel, its stake buttons and slider, and the two ways on.
#include "versus/BetMoneyPopup.h"

#include <new>

#include "engine/scene/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "manager/AnimationManager.h"
#include "manager/HelperManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/UserManager.h"
#include "versus/MatchStake.h"
#include "versus/SoloResultLayer.h"
#include "versus/VersusOutsideCalls.h"

namespace {

// A missing frame gives an empty sprite of `size`, so callers that place children by
// getContentSize() still get usable numbers. When the frame exists, `size` is ignored and the
// picture's own size counts.
engine::Sprite* frameSprite(const std::string& frame, engine::Size size) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  if (sprite != nullptr) return sprite;
  sprite = engine::Sprite::create();
  if (sprite != nullptr) sprite->setContentSize(size);
  return sprite;
}

// One frame serves as both the normal and the pressed look. Scale-9 is on so that the picture
// stretches to `size`; an empty `disabled` is passed for buttons that have no separate disabled
// picture.
engine::ui::Button* frameButton(const std::string& frame, const std::string& disabled, engine::Size size) {
  engine::ui::Button* button = engine::ui::Button::create();
  button->loadTextures(frame, frame, disabled, engine::ui::TextureResType::PLIST);
  button->setScale9Enabled(true);
  button->setContentSize(size);
  return button;
}

engine::Label* stakeLabelOf(const std::string& text) {
  engine::Label* label = engine::Label::createWithTTF(text, "fonts/UVNNhanNang.ttf", 28);
  if (label == nullptr) label = engine::Label::createWithSystemFont(text, "Arial", 28);
  return label;
}

// The diamond after a stake's text. The label stands where it is placed with its text and diamond
// together centred there, not the text alone with the diamond hanging out to the right.
void placeIcon(engine::Label* label) {
  engine::Node* icon = label->getChildByName("icon");
  if (icon == nullptr) return;
  const engine::Size text = label->getContentSize();
  const float iconWidth = icon->getContentSize().width;
  // The icon is the label's child, so this is in the label's own space: the icon's left edge
  // touches the text's right end, and its centre sits 2 units below the text's middle.
  icon->setPosition(engine::Vec2(text.width + iconWidth / 2, text.height / 2 - 2.0f));
  // The anchor moves to the middle of text and icon together. With text 90 wide and an icon of 30
  // it becomes 120 / 2 / 90 = 0.667, a point 60 units into the text and so the centre of the 120.
  // Empty text is left alone, as its width would be the divisor.
  if (text.width > 0) label->setAnchorPoint(engine::Vec2((text.width + iconWidth) / 2 / text.width, 0.5f));
}

void addIcon(engine::Label* label) {
  engine::Sprite* icon = frameSprite("diamond_ic.png", engine::Size(30, 30));
  // placeIcon looks the icon up by this name among the label's children, so naming and addChild
  // both have to come before that call.
  icon->setName("icon");
  label->addChild(icon);
  placeIcon(label);
}

}  // namespace

BetMoneyPopup* BetMoneyPopup::createLayer(GAME_MODE mode) {
  BetMoneyPopup* popup = new (std::nothrow) BetMoneyPopup();
  if (popup == nullptr) return nullptr;
  // Agrees with what init shows before a choice is made: the border on the first button and 1000
  // in the label. Change the three together.
  popup->stake = 1000;
  return engine::initOrNull(popup, popup->init(mode));
}

// The trailing blanks count towards the label's width, which keeps the diamond clear of the last
// digit.
std::string BetMoneyPopup::stakeText(int64_t value) {
  return (value <= 9999 ? std::to_string(value) : HelperManager::convertMoneyIntToStringKMB(value)) + "  ";
}

bool BetMoneyPopup::init(GAME_MODE mode) {
  if (!BaseLayer::initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  // Replaces the alpha of 255 given above, so the screen beneath stays visible at about half
  // strength.
  setOpacity(127);
  gameMode = mode;
  const engine::Vec2 origin = visibleOrigin;
  const engine::Size visible = visibleSize;
  LanguageManager* texts = LanguageManager::getInstance();

  panel = frameSprite("popup/background.png", engine::Size(926.0f, 460.0f));
  panel->setName(kPanel);
  panel->setPosition(engine::Vec2(origin.x + visible.width / 2, 900.0f - 408.0f));
  addChild(panel);
  // Positions below use the panel's real size. Since y grows upwards, `ph - y` measures a distance
  // down from the panel's top edge.
  const float pw = panel->getContentSize().width;
  const float ph = panel->getContentSize().height;

  engine::Sprite* frame = frameSprite("popup/solo_result/scale9spr.png", engine::Size(831, 415));
  frame->setPosition(engine::Vec2(pw / 2, ph / 2));
  panel->addChild(frame);
  engine::ui::Button* close = frameButton("settings/exit.png", "", engine::Size(66, 66));
  close->setName(kCloseButton);
  close->setPosition(engine::Vec2(889.0f, ph - 33.0f));
  close->addClickEventListener([this](engine::Ref* sender) { onExitButtonPressed(sender); });
  panel->addChild(close);
  engine::Sprite* plate = frameSprite("popup/title_bg.png", engine::Size(548, 90));
  plate->setPosition(engine::Vec2(pw / 2, ph - 23.5f));
  panel->addChild(plate);
  engine::Label* title = engine::Label::createWithBMFont("fonts/popup_title-export.fnt",
                                                         texts->getStringForKey("STR_BET_MONEY_TITLE"));
  if (title == nullptr) title = stakeLabelOf(texts->getStringForKey("STR_BET_MONEY_TITLE"));
  title->setName("titleText");
  title->setPosition(engine::Vec2(plate->getContentSize().width / 2, plate->getContentSize().height / 2));
  plate->addChild(title);
  auto heading = [this, ph](const char* key, float y) {
    engine::ui::Button* head = frameButton("popup/bet/title_bg.png", "", engine::Size(200, 40));
    // A disabled button serves as a plain title plate here: it draws the text but takes no taps.
    head->setEnabled(false);
    head->setTitleText(LanguageManager::getInstance()->getStringForKey(key));
    head->setTitleFontSize(22);
    head->setPosition(engine::Vec2(148.0f, ph - y));
    panel->addChild(head);
  };
  heading("STR_DEFAULT", 102.5f);
  heading("STR_CUSTOM", 293.5f);

  // Read once: the buttons' enabled state reflects the money at opening and is not refreshed while
  // the popup stays up.
  const int64_t money = UserManager::getInstance()->getMoney();
  for (int j = 0; j < 8; ++j) {
    // Four buttons to a row. j = 5 gives row 1, column 1, so x = 205 + 172 = 377 and y = ph - 235.
    const int row = j / 4;
    const int column = j % 4;
    engine::ui::Button* button =
        frameButton("popup/bet/money_bg.png", "popup/bet/disable_money_bg.png", engine::Size(160, 62));
    button->setName(stakeButtonName(j + 1));
    button->setPosition(engine::Vec2(205.0f + 172.0f * column, ph - (162.0f + 73.0f * row)));
    // Money exactly equal to the stake is enough.
    button->setEnabled(money >= kStakes[j]);
    // j is captured by value because the loop variable is gone when the tap comes. Names and
    // handler count from 1, kStakes from 0.
    button->addClickEventListener([this, j](engine::Ref*) { onStakeButtonPressed(j + 1); });
    engine::Label* label = stakeLabelOf(stakeText(kStakes[j]));
    label->setName("stakeText");
    label->setPosition(engine::Vec2(80.0f, 31.0f));
    addIcon(label);
    button->addChild(label);
    if (j == 0) {
      engine::Sprite* border = frameSprite("popup/bet/selected_bg.png", engine::Size(160, 62));
      border->setName(kSelectedBorder);
      border->setPosition(engine::Vec2(80.0f, 31.0f));
      button->addChild(border);
    }
    panel->addChild(button);
  }

  engine::ui::Slider* slider = engine::ui::Slider::create();
  slider->loadBarTexture("popup/bet/slider_bg.png", engine::ui::TextureResType::PLIST);
  slider->loadSlidBallTextures("popup/bet/circle_slider.png", "", "", engine::ui::TextureResType::PLIST);
  slider->loadProgressBarTexture("popup/bet/slider.png", engine::ui::TextureResType::PLIST);
  slider->setContentSize(engine::Size(560.0f, 33.0f));
  slider->setName(kSlider);
  slider->setPosition(engine::Vec2(524.0f, ph - 294.5f));
  // Dragging sends the percentage with `false` and changes the stake; pressing or releasing the
  // ball sends `true`, which ends in a click sound alone.
  slider->addEventListener([this, slider](engine::Ref*, engine::ui::Slider::EventType event) {
    if (event == engine::ui::Slider::EventType::ON_PERCENTAGE_CHANGED) {
      onStakeSliderChanged(slider->getPercent(), false);
    } else if (event == engine::ui::Slider::EventType::ON_SLIDEBALL_DOWN ||
               event == engine::ui::Slider::EventType::ON_SLIDEBALL_UP) {
      onStakeSliderChanged(slider->getPercent(), true);
    }
  });
  panel->addChild(slider);

  engine::Sprite* nameBox = frameSprite("popup/solo_result/name_9path.png", engine::Size(204, 46));
  nameBox->setPosition(engine::Vec2(pw / 2, ph - 365.0f));
  panel->addChild(nameBox);
  // The same text stakeText(1000) gives, so the label matches the starting stake.
  stakeLabel = stakeLabelOf("1000  ");
  stakeLabel->setName(kStakeLabel);
  stakeLabel->setPosition(
      engine::Vec2(nameBox->getContentSize().width / 2, nameBox->getContentSize().height / 2));
  addIcon(stakeLabel);
  nameBox->addChild(stakeLabel);

  engine::ui::Button* ok = frameButton("popup/ok_button.png", "", engine::Size(157, 70));
  ok->setName(kOkButton);
  ok->setPressedActionEnabled(true);
  ok->setTitleText(texts->getStringForKey("STR_NEXT"));
  ok->setTitleFontSize(20);
  ok->setPosition(engine::Vec2(656.5f, ph - 364.0f));
  ok->addClickEventListener([this](engine::Ref*) { onNextButtonPressed(); });
  panel->addChild(ok);
  // As wide as OK, so it keeps clear of the stake's box between them.
  engine::ui::Button* quick = frameButton("popup/bet/fast_find.png", "", engine::Size(157, 70));
  quick->setName(kQuickFindButton);
  quick->setPressedActionEnabled(true);
  quick->setTitleText(texts->getStringForKey("STR_QUICK_FIND"));
  quick->setTitleFontSize(20);
  quick->setPosition(engine::Vec2(270.5f, ph - 364.0f));
  quick->addClickEventListener([this](engine::Ref*) { onQuickFindButtonPressed(); });
  panel->addChild(quick);
  AnimationManager::zoomInEffect(panel);
  return true;
}

void BetMoneyPopup::onExitButtonPressed(engine::Ref*) {
  SoundManager::playClickEffect();
  // Comes last, since leaving the parent may destroy the popup. MatchStake is not touched.
  removeFromParent();
}

void BetMoneyPopup::updateBetMoneyLable(const std::string& text) {
  if (stakeLabel == nullptr) return;
  stakeLabel->setString(text);
  // A new text has a new width, so the diamond and the anchor must be worked out again, or the
  // pair would sit off centre.
  placeIcon(stakeLabel);
}

// Tries all eight buttons instead of remembering the marked one, so it also works when none is
// marked, as after a slider move.
void BetMoneyPopup::clearSelection() {
  for (int i = 1; i <= 8; ++i) {
    engine::Node* button = panel->getChildByName(stakeButtonName(i));
    if (button == nullptr) continue;
    if (engine::Node* border = button->getChildByName(kSelectedBorder)) button->removeChild(border, true);
  }
}

void BetMoneyPopup::onStakeButtonPressed(int i) {
  // Keeps `kStakes[i - 1]` inside its eight entries.
  if (i < 1 || i > 8) return;
  SoundManager::playClickEffect();
  // The old border goes before the new one is added, so one button at most is marked, even when
  // the same button is pressed twice.
  clearSelection();
  engine::Node* button = panel->getChildByName(stakeButtonName(i));
  if (button == nullptr) return;
  engine::Sprite* border = frameSprite("popup/bet/selected_bg.png", button->getContentSize());
  border->setName(kSelectedBorder);
  border->setPosition(engine::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
  button->addChild(border);
  updateBetMoneyLable(stakeText(kStakes[i - 1]));
  // Label and `stake` change together, as the label shows what OK will pass on. The slider's ball
  // stays where it was.
  stake = kStakes[i - 1];
}

void BetMoneyPopup::onStakeSliderChanged(int percent, bool ballPressedOrReleased) {
  if (ballPressedOrReleased) {
    SoundManager::playClickEffect();
    return;
  }
  // A slider amount belongs to no fixed button, so the mark is taken away even if the amount
  // equals one of kStakes.
  clearSelection();
  // Kept inside [1000, money]: a single-precision share can round above the money.
  stake =
      stake_money::sliderStake(static_cast<float>(percent), 100.0f, UserManager::getInstance()->getMoney());
  // Shows each digit, unlike stakeText: a share of 23456 appears in full here, where a button
  // would use the short form.
  updateBetMoneyLable(std::to_string(stake) + "  ");
}

void BetMoneyPopup::onNextButtonPressed() {
  SoundManager::playClickEffect();
  // The stake is handed over before the search opens. If the search finds nobody, FindingScene
  // drops it again.
  MatchStake::choose(stake);
  VersusOutsideCalls::openSearch(gameMode);
}

void BetMoneyPopup::onQuickFindButtonPressed() {
  SoundManager::playClickEffect();
  // Picks from the player's current money and leaves `stake` out of account, so a button or slider
  // choice made earlier has no effect here.
  MatchStake::choose(SoloResultLayer::pickRandomStake(UserManager::getInstance()->getMoney()));
  VersusOutsideCalls::openSearch(gameMode);
}
