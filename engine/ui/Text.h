// Text.h - a text widget over a label (TrueType when the font file exists, else the system font).
#pragma once

#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// Offers a label's text, font, colour and effects as widget properties. Font name and size are
// kept here as well as in the label, so that changing one can reapply both. Most other calls go
// straight to the label, which has to exist first, so init() must have succeeded.
class Text : public Widget {
 public:
  static Text* create();
  static Text* create(const std::string& text, const std::string& fontName, float fontSize);
  bool init() override;

  void setString(const std::string& text);
  const std::string& getString() const { return label_->getString(); }
  int getStringLength() const { return label_->getStringLength(); }
  void setFontSize(float size);
  float getFontSize() const { return fontSize_; }
  void setFontName(const std::string& name);
  const std::string& getFontName() const { return fontName_; }
  void setTextColor(const Color4B& color) { label_->setTextColor(color); }
  const Color4B& getTextColor() const { return label_->getTextColor(); }
  void setTextHorizontalAlignment(TextHAlignment a) { label_->setHorizontalAlignment(a); }
  void setTextVerticalAlignment(TextVAlignment a) { label_->setVerticalAlignment(a); }
  void setTextAreaSize(const Size& size);
  void enableOutline(const Color4B& color, int size = 1) { label_->enableOutline(color, size); }
  void enableGlow(const Color4B& color) { label_->enableGlow(color); }
  Label* getVirtualRenderer() const { return label_; }
  // Used by the base as the content size while the size follows the text; zero until the label
  // exists.
  Size getVirtualRendererSize() const override { return label_ ? label_->getContentSize() : Size::ZERO; }

  Text() = default;

 protected:
  void onSizeChanged() override;
  Widget* createCloneInstance() override { return Text::create(); }
  void copySpecialProperties(Widget* model) override;
  void applyFont();

  // Added as a protected child in init(), so it is not among the children that clone() copies.
  Label* label_ = nullptr;
  std::string fontName_;
  float fontSize_ = 10.0f;
};

}  // namespace engine::ui
