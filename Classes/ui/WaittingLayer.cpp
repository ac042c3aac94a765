// WaittingLayer.cpp - the overlay's spinner and loading text.
#include "ui/WaittingLayer.h"

#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Animation.h"
#include "manager/LanguageManager.h"
#include "voq_lib/VOQLabelBMFontAnimated.h"

// Covers the screen with a dark layer and puts a turning spinner and a loading text on the same
// centre point. init builds everything and starts the animations, which need no further calls. A
// missing spinner picture or label makes init fail, so a creator must expect null; a missing frame
// animation is only logged.
WaittingLayer* WaittingLayer::createLayer() {
  auto* layer = engine::makeRef<WaittingLayer>();
  if (!layer) return nullptr;
  return engine::initOrNull(layer, layer->init());
}

bool WaittingLayer::init() {
  if (!initWithColor(engine::Color4B(0, 0, 0, 255))) return false;
  // 178 of 255 is about 70 % black, so the screen below stays faintly visible.
  setOpacity(kOpacity);
  const engine::Vec2 centre(visibleOrigin.x + visibleSize.width / 2,
                            visibleOrigin.y + visibleSize.height / 2);

  engine::Sprite* spinner = engine::Sprite::createWithSpriteFrameName(kSpinnerFrame);
  if (spinner == nullptr) return false;
  spinner->setName(kSpinner);
  spinner->setPosition(centre);
  if (engine::Animation* frames = engine::AnimationCache::getInstance()->getAnimation(kSpinnerAnimation)) {
    spinner->runAction(engine::Animate::create(frames));
  } else {
    engine::log("WaittingLayer: no '%s' animation yet", kSpinnerAnimation);
  }
  // Runs beside the frame animation and repeats without end, so the spinner keeps moving even when
  // the frames were not found.
  spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(kTurnSeconds, 360.0f)));
  addChild(spinner);

  VOQLabelBMFontAnimated* text = VOQLabelBMFontAnimated::createWithTTF(
      LanguageManager::getInstance()->getStringForKey("STR_LOADING"), kFont, kFontSize, engine::Size::ZERO,
      engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
  if (text == nullptr) return false;
  text->setName(kLoadingText);
  text->setPosition(centre);
  text->setTextColor(engine::Color4B(221, 220, 221, 255));
  text->enableBold();
  text->animateJump(2.0f, 10.0f);
  addChild(text);
  return true;
}
