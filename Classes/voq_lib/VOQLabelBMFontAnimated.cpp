// VOQLabelBMFontAnimated.cpp - the letters' swell, jump and elastic stretch.
#include "voq_lib/VOQLabelBMFontAnimated.h"

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

using engine::TextHAlignment;
using engine::TextVAlignment;

// Creates labels from a bitmap or TrueType font and animates their letters one by one. The
// animations fetch each letter by its index, skip positions that have none, and give each letter
// an action of its own. Staggered starts are spread evenly: the first letter starts at once and
// the last after the full duration. The length is read when an animation is called, so the text
// has to be set before that.
VOQLabelBMFontAnimated* VOQLabelBMFontAnimated::createWithBMFont(const std::string& fontFile,
                                                                 const std::string& text,
                                                                 TextHAlignment hAlignment, int maxLineWidth,
                                                                 const engine::Vec2& imageOffset) {
  auto* label = engine::makeRef<VOQLabelBMFontAnimated>();
  if (!label) return nullptr;
  // The font is not tried when init fails, and either failure ends in null, so no half-built label
  // reaches the caller.
  if (!label->init() || !label->setBMFontFilePath(fontFile, imageOffset))
    return engine::initOrNull(label, false);
  label->setAlignment(hAlignment);
  label->setMaxLineWidth(static_cast<float>(maxLineWidth));
  label->setString(text);
  return engine::initOrNull(label, true);
}

VOQLabelBMFontAnimated* VOQLabelBMFontAnimated::createWithTTF(const std::string& text,
                                                              const std::string& fontFile, float fontSize,
                                                              const engine::Size& dimensions,
                                                              TextHAlignment hAlignment,
                                                              TextVAlignment vAlignment) {
  if (!engine::FileUtils::getInstance()->isFileExist(fontFile)) return nullptr;
  auto* label = engine::makeRef<VOQLabelBMFontAnimated>();
  if (!label) return nullptr;
  if (!label->init() || !label->setTTFConfig(engine::TTFConfig(fontFile, fontSize)))
    return engine::initOrNull(label, false);
  label->setAlignment(hAlignment, vAlignment);
  label->setDimensions(dimensions.width, dimensions.height);
  // The text comes last, when font, alignment and dimensions are already in place for its layout.
  label->setString(text);
  return engine::initOrNull(label, true);
}

void VOQLabelBMFontAnimated::updateContent() { Label::updateContent(); }

void VOQLabelBMFontAnimated::runActionOnAllSprites(engine::Action* action) {
  if (action == nullptr) return;
  for (int i = 0; i < getStringLength(); ++i) {
    // An action drives one target at a time, so each letter gets a clone and the action passed in
    // serves only as a template.
    if (engine::LabelLetter* letter = getLetter(i)) letter->runAction(action->clone());
  }
}

void VOQLabelBMFontAnimated::runActionOnAllSpritesSequentially(engine::FiniteTimeAction* action,
                                                               float duration) {
  const int n = getStringLength();
  // The delay below divides by n - 1, which would be zero for a single letter.
  if (n < 2) {
    engine::log(
        "VOQLabelBMFontAnimated - runActionOnAllSpritesSequentially() requires at least 2 children to "
        "operate");
    return;
  }
  if (action == nullptr) return;
  for (int i = 0; i < n; ++i) {
    engine::LabelLetter* letter = getLetter(i);
    if (letter == nullptr) continue;
    // Five letters over 1 second start at 0, 0.25, 0.5, 0.75 and 1. A position without a letter
    // still takes up its share of the time.
    const float delay = duration * static_cast<float>(i) / static_cast<float>(n - 1);
    // The whole run therefore lasts duration plus the length of the action itself.
    letter->runAction(engine::Sequence::create(engine::DelayTime::create(delay), action->clone()));
  }
}

void VOQLabelBMFontAnimated::animateInSwell(float duration) {
  // A label too short for the sequential run would stay hidden at scale 0: leave it as it is.
  if (getStringLength() < 2) return;
  // A label shrunk to fit draws its letters smaller: they swell from and back to that size.
  const float own = getScale() * getShrinkScale();
  // All letters are hidden first, because the later ones wait for their turn and would otherwise
  // stand there at full size until it came.
  for (int i = 0; i < getStringLength(); ++i) {
    if (engine::LabelLetter* letter = getLetter(i)) letter->setScale(0.0f);
  }
  // With own at 0.5 a letter grows to 0.75 and settles at 0.5. Its two steps take 0.4 seconds, so
  // a duration of 0.8 ends after 1.2 seconds.
  runActionOnAllSpritesSequentially(
      engine::Sequence::create(engine::ScaleTo::create(kSwellStepSeconds, kSwellPeak * own),
                               engine::ScaleTo::create(kSwellStepSeconds, own)),
      duration);
}

void VOQLabelBMFontAnimated::animateJump(float duration, float height) {
  const int n = getStringLength();
  for (int i = 0; i < n; ++i) {
    engine::LabelLetter* letter = getLetter(i);
    if (letter == nullptr) continue;
    // A single letter jumps at once; the test avoids dividing by zero.
    const float delay = n > 1 ? duration * static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    // The jump's target is the letter's present position, so it lands where it started. Called in
    // the middle of a jump, it would take the raised position as the landing place.
    letter->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay),
                                 engine::JumpTo::create(kJumpSeconds, letter->getPosition(), height, 1)));
  }
}

void VOQLabelBMFontAnimated::animateStretchElastic(float stretchDuration, float snapDuration, float factor) {
  const float width = getContentSize().width;
  for (int i = 0; i < getStringLength(); ++i) {
    engine::LabelLetter* letter = getLetter(i);
    if (letter == nullptr) continue;
    // Taken before anything moves, as the place to snap back to. The letters should be at rest
    // when this is called.
    const engine::Vec2 home = letter->getPosition();
    // Distances between letters grow by factor, measured from a quarter of the label's width. With
    // width 200 and factor 1.5, letters at 50 and 150 go to 0 and 150, so their gap grows from 100
    // to 150.
    const engine::Vec2 stretched((home.x - 0.25f * width) * factor, home.y);
    // There is no delay here: all letters stretch together and snap back together.
    letter->runAction(engine::Sequence::create(
        engine::MoveTo::create(stretchDuration, stretched),
        engine::EaseElasticOut::create(engine::MoveTo::create(snapDuration, home), kSnapPeriod)));
  }
}
