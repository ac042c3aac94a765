// GameSceneWidgets.h - the small node helpers the match scene's files share.
#pragma once

#include <cstdio>
#include <string>

#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "voq_lib/VOQButton.h"

namespace match_widgets {

inline constexpr const char* kFont = "fonts/UVNNhanNang.ttf";

inline std::string twoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// A label, a text widget or a button's title.
inline void setNodeText(engine::Node* node, const std::string& text) {
  if (auto* label = dynamic_cast<engine::Label*>(node)) {
    label->setString(text);
  } else if (auto* widget = dynamic_cast<engine::ui::Text*>(node)) {
    widget->setString(text);
  } else if (auto* button = dynamic_cast<engine::ui::Button*>(node)) {
    button->setTitleText(text);
  }
}

// A sheet frame as a sprite; a frame that is not loaded gives an empty sprite of `size`, so the
// screen keeps its layout and names.
inline engine::Sprite* frameSprite(const std::string& frame, engine::Size size = engine::Size()) {
  engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
  if (sprite != nullptr) return sprite;
  sprite = engine::Sprite::create();
  if (sprite != nullptr) sprite->setContentSize(size);
  return sprite;
}

// A button of one sheet frame for all its states; without the frame, a bare button of `size`, so it
// still takes touches and holds its children.
inline VOQButton* frameButton(const std::string& frame, engine::Size size) {
  VOQButton* button = VOQButton::create(frame, frame, frame, engine::ui::TextureResType::PLIST);
  if (button != nullptr || (button = VOQButton::create()) == nullptr) return button;
  button->setScale9Enabled(true);
  button->setContentSize(size);
  return button;
}

inline engine::Label* ttfLabel(const std::string& text, float size) {
  engine::Label* label = engine::Label::createWithTTF(text, kFont, size);
  if (label == nullptr) label = engine::Label::createWithSystemFont(text, "Arial", size);
  return label;
}

inline engine::Label* bitmapLabel(const std::string& font, const std::string& text, float fallbackSize) {
  engine::Label* label = engine::Label::createWithBMFont(font, text);
  return label != nullptr ? label : ttfLabel(text, fallbackSize);
}

}  // namespace match_widgets
