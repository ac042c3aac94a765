// ContinuingClassicPopup.cpp - the continue-or-restart popup: its panel, texts and two choices.
#include "classic/ContinuingClassicPopup.h"

#include "classic/ClassicGameScene.h"
#include "classic/ClassicRunProgress.h"
#include "classic/ClassicScreenEffects.h"
#include "engine/scene/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scale9Sprite.h"
#include "manager/AnimationManager.h"
#include "manager/LanguageManager.h"
#include "manager/SoundManager.h"
#include "manager/TextFormat.h"
#include "manager/UserManager.h"
#include "voq_lib/VOQButton.h"

namespace fx = ClassicScreenEffects;

namespace {

// Shows the stored run over a half-dark layer and lets the player go on with it, start it again or
// close the popup. init first builds the panel from the profile's level, run score and best score,
// then wires the buttons by looking them up by name, then zooms the panel in. Both choices end in
// a new level scene; restarting resets the stored run first. The panel's parts are placed from its
// top edge, so their offsets belong to the size of the background picture.
constexpr const char* kFont = "fonts/UVNNhanNang.ttf";

std::string text(const char* key) { return LanguageManager::getInstance()->getStringForKey(key); }

// A button that only shows a text: a disabled nine-slice button with a title.
// A disabled button that only shows text: its picture is also its disabled picture, so it keeps its
// colour instead of the engine's grey for a button without one.
VOQButton* captionButton(const char* frame, float width, float height, float fontSize, bool bold) {
  VOQButton* button = VOQButton::create(frame, "", frame, engine::ui::TextureResType::PLIST);
  if (button == nullptr) return nullptr;
  button->setScale9Enabled(true);
  button->setContentSize(engine::Size(width, height));
  // Disabled, the caption takes no presses; only the picture buttons carry the choices.
  button->setEnabled(false);
  button->setTitleFontName(kFont);
  button->setTitleFontSize(fontSize);
  if (bold && button->getTitleLabel() != nullptr) button->getTitleLabel()->enableBold();
  return button;
}

// Never gives null: without the picture an empty sprite of the same size takes its place, so
// callers can position it and add children without a check.
engine::ui::Scale9Sprite* nineSlice(const char* frame, float width, float height) {
  auto* sprite = engine::ui::Scale9Sprite::createWithSpriteFrameName(frame);
  if (sprite == nullptr) sprite = engine::ui::Scale9Sprite::create();
  sprite->setContentSize(engine::Size(width, height));
  return sprite;
}

void startLevelScene() {
  // When no scene can be created, the current one stays with the popup still open.
  if (engine::Scene* scene = ClassicGameScene::createScene())
    engine::Director::getInstance()->replaceScene(scene);
}

}  // namespace

std::string ContinuingClassicPopup::runBubbleText(int storedLevel, int runScore) {
  // Stored levels count from 0 and are shown from 1: stored level 4 appears as "05", followed by
  // the score.
  return text("STR_LEVEL2") + ":" + fx::twoDigits(storedLevel + 1) + "   " + text("STR_SCORE") +
         std::to_string(runScore);
}

std::string ContinuingClassicPopup::bestScoreText(int64_t bestScore) {
  return TextFormat::format(text("STR_CONTINUING_BEST_TITLE"), bestScore);
}

std::string ContinuingClassicPopup::continueCaptionText(int storedLevel) {
  return TextFormat::format(text("STR_CLASSIC_CONTINUE"), storedLevel);
}

ContinuingClassicPopup* ContinuingClassicPopup::createPopup() {
  auto* popup = new (std::nothrow) ContinuingClassicPopup();
  if (popup == nullptr) return nullptr;
  return engine::initOrNull(popup, popup->init());
}

bool ContinuingClassicPopup::init() {
  if (!BaseLayer::initWithColor(engine::Color4B::BLACK)) return false;
  // Set after initWithColor, whose black is fully opaque; 127 of 255 lets the screen behind show
  // through at about half strength.
  setOpacity(127);
  build();
  // Must follow build, because the buttons are found among the children of the finished
  // background.
  wire();
  if (AnimationManager::getInstance() != nullptr) {
    AnimationManager::getInstance()->zoomInEffect(getChildByName(kBackground));
  }
  return true;
}

void ContinuingClassicPopup::build() {
  UserManager* user = UserManager::getInstance();
  // The three values are read once, so the texts do not follow a later change of the profile.
  const int level = user->getCurrentLevel();
  const int runScore = user->getCurrentScore();
  const int64_t best = user->getScore();

  engine::Node* background = fx::frameSprite("popup/background.png");
  // A plain node of fixed size replaces a missing picture. It needs the centre anchor set by hand,
  // as a sprite has it by default and a node does not; otherwise the panel would sit off centre.
  if (background == nullptr) {
    background = engine::Node::create();
    background->setContentSize(engine::Size(926, 560));
    background->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  }
  // The children are laid out in unscaled units and shrink with the panel: 926 units of width show
  // as about 787.
  background->setScale(0.85f);
  background->setName(kBackground);
  background->setPosition(fx::panelRestPosition(visibleOrigin, visibleSize));
  addChild(background);
  const float w = background->getContentSize().width;
  const float h = background->getContentSize().height;

  engine::ui::Scale9Sprite* inner = nineSlice("popup/inside_bg3.png", 828, 322);
  inner->setPosition(w / 2, h - 246);
  background->addChild(inner);

  if (auto* back =
          engine::ui::Button::create("shop/back_button.png", "", "", engine::ui::TextureResType::PLIST)) {
    back->setName(kBackButton);
    back->setPosition(58, h - 57);
    background->addChild(back);
  }

  if (VOQButton* bar = captionButton("9path/continuing_classic_title.png", 734, 95, 40, true)) {
    bar->setName(kBestScoreBar);
    bar->setTitleText(bestScoreText(best));
    // The inset added below is also a child of the bar and covers nearly all of it, so the title
    // gets a higher global order to be drawn on top.
    if (bar->getTitleLabel() != nullptr) bar->getTitleLabel()->setGlobalZOrder(100);
    bar->setPosition(w / 2, h - 12.5f);
    background->addChild(bar);
    engine::ui::Scale9Sprite* inset = nineSlice("9path/continuing_classic_inside_best.png", 705, 83);
    // The middle of the 734 x 95 bar.
    inset->setPosition(734 / 2.0f, 95 / 2.0f);
    bar->addChild(inset);
  }

  struct Choice {
    const char* name;
    const char* picture;
    float x;
  };
  for (const Choice& choice : {Choice{kRestartButton, "reset_classic_button.png", 274},
                               Choice{kContinueButton, "continuing_classic_button.png", 655}}) {
    VOQButton* button = VOQButton::create(choice.picture, "", "", engine::ui::TextureResType::PLIST);
    if (button == nullptr) continue;
    button->setName(choice.name);
    // Multiplies with the panel's 0.85, so the picture shows at 0.765 of its size.
    button->setScale(0.9f);
    button->setPosition(choice.x, h - 213.5f);
    background->addChild(button);
  }

  if (VOQButton* bubble = captionButton("9path/continuing_classic_level_infor.png", 276, 35, 24, false)) {
    bubble->setName(kRunBubble);
    bubble->setTitleText(runBubbleText(level, runScore));
    bubble->setTitleColor(engine::Color3B(168, 255, 83));
    bubble->setPosition(653, h - 117);
    background->addChild(bubble);
    if (engine::Sprite* pointer = fx::frameSprite("continuing_classic/triangle.png")) {
      // Half of the bubble's width of 276, and just under its lower edge; the order of -1 puts the
      // pointer behind the bubble.
      pointer->setPosition(138, -7.5f);
      bubble->addChild(pointer, -1);
    }
  }

  struct Caption {
    const char* name;
    const char* frame;
    float x;
    std::string text;
  };
  const Caption captions[] = {
      {kRestartCaption, "9path/red_continuing_classic.png", 274, text("STR_CLASSIC_RESET")},
      {kContinueCaption, "9path/green_continuing_classic.png", 655.5f, continueCaptionText(level)},
  };
  for (const Caption& caption : captions) {
    engine::ui::Scale9Sprite* plate = nineSlice("9path/continuing_classic.png", 239, 52);
    plate->setPosition(caption.x, h - 326);
    background->addChild(plate);
    if (VOQButton* label = captionButton(caption.frame, 230, 45, 23, true)) {
      label->setName(caption.name);
      label->setTitleText(caption.text);
      label->setPosition(239 / 2.0f, 52 / 2.0f);
      // The caption belongs to its plate, so it is a grandchild of the background and a search of
      // the background's direct children does not find it.
      plate->addChild(label);
    }
  }
}

void ContinuingClassicPopup::wire() {
  engine::Node* background = getChildByName(kBackground);
  auto bind = [background](const char* name, std::function<void(engine::Ref*)> handler) {
    // build leaves out a button whose picture is missing, and such a name is simply skipped here.
    if (auto* button = background->getChildByName<engine::ui::Button>(name)) {
      button->addClickEventListener(std::move(handler));
    }
  };
  bind(kBackButton, [this](engine::Ref* sender) { onExitButtonPressed(sender); });
  bind(kContinueButton, [this](engine::Ref* sender) { onContinueClicked(sender); });
  bind(kRestartButton, [this](engine::Ref* sender) { onRestartClicked(sender); });
}

void ContinuingClassicPopup::onExitButtonPressed(engine::Ref*) {
  SoundManager::playClickEffect();
  // This may destroy the popup, so no member may be used after it.
  removeFromParent(true);
}

void ContinuingClassicPopup::onContinueClicked(engine::Ref*) {
  SoundManager::playClickEffect();
  // The profile is left as it is, so the stored level and score carry over.
  startLevelScene();
}

void ContinuingClassicPopup::onRestartClicked(engine::Ref*) {
  SoundManager::playClickEffect();
  // The reset comes before the scene is created, so level 0 and score 0 are already stored when
  // the scene is built.
  ClassicRunProgress::restartRun();
  startLevelScene();
}
