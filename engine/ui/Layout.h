// Layout.h - a container widget: optional background colour or picture and clipping of its children
// to its rectangle (touches outside a clipping layout do not reach its children).
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine::ui {

class Scale9Sprite;

class Layout : public Widget {
 public:
  enum class BackGroundColorType { NONE, SOLID, GRADIENT };
  enum class Type { ABSOLUTE, VERTICAL, HORIZONTAL };

  static Layout* create();
  bool init() override;

  void setClippingEnabled(bool enabled) { clipping_ = enabled; }
  bool isClippingEnabled() const { return clipping_; }
  void setBackGroundColorType(BackGroundColorType type) { colorType_ = type; }
  BackGroundColorType getBackGroundColorType() const { return colorType_; }
  void setBackGroundColor(const Color3B& color) { bgColor_ = color; }
  const Color3B& getBackGroundColor() const { return bgColor_; }
  void setBackGroundColorOpacity(uint8_t opacity) { bgOpacity_ = opacity; }
  uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }
  void setBackGroundImage(const std::string& file, TextureResType type = TextureResType::LOCAL);
  void setBackGroundImageScale9Enabled(bool enabled);
  Scale9Sprite* getBackGroundImage() const { return background_; }
  void setLayoutType(Type type) { type_ = type; }
  Type getLayoutType() const { return type_; }

  // A solid (or gradient) background colour is drawn under the content; with clipping on the
  // content is cut to the layout's rectangle.
  void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
  void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

  Layout() = default;

 protected:
  void onSizeChanged() override;
  Widget* createCloneInstance() override { return Layout::create(); }
  void copySpecialProperties(Widget* model) override;

  bool clipping_ = false;
  BackGroundColorType colorType_ = BackGroundColorType::NONE;
  Color3B bgColor_ = Color3B::WHITE;
  uint8_t bgOpacity_ = 255;
  Type type_ = Type::ABSOLUTE;
  Scale9Sprite* background_ = nullptr;
  std::string backgroundFile_;
  TextureResType backgroundType_ = TextureResType::LOCAL;
};

}  // namespace engine::ui
