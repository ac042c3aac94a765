// Text.cpp - the text widget.
#include "engine/ui/Text.h"

#include "engine/platform/FileUtils.h"

namespace engine::ui {

// Wraps a label in a widget whose size follows the rendered text. Each setter that can change the
// text's extent updates the label first and then passes its new size to setSizeFromRenderer(),
// which leads to onSizeChanged() and centres the label. Font changes go through applyFont(), which
// needs the label made by init().
Text* Text::create() {
  Text* text = makeRef<Text>();
  if (!text) return nullptr;
  return initOrNull(text, text->init());
}

Text* Text::create(const std::string& content, const std::string& fontName, float fontSize) {
  Text* text = makeRef<Text>();
  if (!text) return nullptr;
  if (!text->init()) return initOrNull(text, false);
  text->fontName_ = fontName;
  text->fontSize_ = fontSize;
  text->applyFont();
  text->setString(content);
  return initOrNull(text, true);
}

bool Text::init() {
  label_ = Label::createWithSystemFont("", "", fontSize_);
  if (!label_) return false;
  addProtectedChild(label_, -1);
  ignoreSize_ = true;
  return Widget::init();
}

void Text::applyFont() {
  // An empty name, or one that is no existing file, is treated as a system font name.
  if (!fontName_.empty() && FileUtils::getInstance()->isFileExist(fontName_)) {
    label_->setTTFConfig(TTFConfig(fontName_, fontSize_));
  } else {
    label_->setSystemFontName(fontName_);
    label_->setSystemFontSize(fontSize_);
  }
  setSizeFromRenderer(getVirtualRendererSize());
}

void Text::setString(const std::string& text) {
  label_->setString(text);
  setSizeFromRenderer(getVirtualRendererSize());
}

void Text::setFontSize(float size) {
  fontSize_ = size;
  applyFont();
}

void Text::setFontName(const std::string& name) {
  fontName_ = name;
  applyFont();
}

void Text::setTextAreaSize(const Size& size) {
  label_->setDimensions(size.width, size.height);
  setSizeFromRenderer(getVirtualRendererSize());
}

void Text::onSizeChanged() {
  // Size changes can come before init() has made the label.
  if (label_) label_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
}

void Text::copySpecialProperties(Widget* model) {
  auto* text = dynamic_cast<Text*>(model);
  if (!text) return;
  fontName_ = text->fontName_;
  fontSize_ = text->fontSize_;
  applyFont();
  label_->setTextColor(text->getTextColor());
  // Set after the font, so the final measurement uses both the copied font and the copied string.
  setString(text->getString());
}

}  // namespace engine::ui
