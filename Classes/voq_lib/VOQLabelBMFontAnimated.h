// VOQLabelBMFontAnimated.h - the game's label (bitmap or TrueType font) with per-letter animations.
#pragma once

#include <string>

#include "engine/actions/Action.h"
#include "engine/scene/Label.h"

class VOQLabelBMFontAnimated : public engine::Label {
 public:
  // Null when the font description cannot be read. Alignment, line width, then the text.
  static VOQLabelBMFontAnimated* createWithBMFont(
      const std::string& fontFile, const std::string& text,
      engine::TextHAlignment hAlignment = engine::TextHAlignment::LEFT, int maxLineWidth = 0,
      const engine::Vec2& imageOffset = engine::Vec2::ZERO);
  // Null when the font file does not exist (checked first, so no engine error is logged).
  static VOQLabelBMFontAnimated* createWithTTF(
      const std::string& text, const std::string& fontFile, float fontSize,
      const engine::Size& dimensions = engine::Size::ZERO,
      engine::TextHAlignment hAlignment = engine::TextHAlignment::LEFT,
      engine::TextVAlignment vAlignment = engine::TextVAlignment::TOP);

  // A copy of the action on every letter sprite.
  void runActionOnAllSprites(engine::Action* action);
  // A copy on every letter, letter i after duration x i / (n - 1); refused below 2 letters.
  void runActionOnAllSpritesSequentially(engine::FiniteTimeAction* action, float duration);
  // The letters grow in one after the other.
  void animateInSwell(float duration);
  // Each letter jumps once, `height` high; the starts spread over `duration`.
  void animateJump(float duration, float height);
  // Every letter stretches out and snaps back with an elastic ease.
  void animateStretchElastic(float stretchDuration, float snapDuration, float factor);

  void updateContent() override;

  VOQLabelBMFontAnimated() = default;

  static constexpr float kSwellStepSeconds = 0.2f;
  static constexpr float kSwellPeak = 1.5f;
  static constexpr float kJumpSeconds = 0.5f;
  static constexpr float kSnapPeriod = 0.3f;
};
