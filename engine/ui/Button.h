// Button.h - a widget with a normal, a pressed and a disabled picture (each optional: an empty name
// means none), nine-slice scaling, a title label, and a press zoom. The pictures and the title are
// parts of the button, not children: getChildren() holds only what the program added.
#pragma once

#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class Button : public Widget {
 public:
  static constexpr float kDefaultZoomScale = 0.1f;

  static Button* create();
  // Null when a named picture cannot be found.
  static Button* create(const std::string& normal, const std::string& selected = "",
                        const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
  bool init() override;
  virtual bool init(const std::string& normal, const std::string& selected, const std::string& disabled,
                    TextureResType type);

  // Each returns false when its named picture cannot be found (an empty name clears it).
  bool loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                    TextureResType type = TextureResType::LOCAL);
  bool loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
  bool loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
  bool loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
  bool hasNormalTexture() const { return normalLoaded_; }
  bool hasPressedTexture() const { return pressedLoaded_; }
  bool hasDisabledTexture() const { return disabledLoaded_; }

  // Nine-slice on: the pictures stretch to the content size, which setContentSize then sets.
  virtual void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return scale9_; }
  void setCapInsets(const Rect& insets);

  void setTitleText(const std::string& text);
  std::string getTitleText() const;
  void setTitleColor(const Color3B& color);
  Color3B getTitleColor() const;
  void setTitleFontSize(float size);
  float getTitleFontSize() const { return titleFontSize_; }
  // A TrueType file when it exists, else a system font name.
  void setTitleFontName(const std::string& name);
  const std::string& getTitleFontName() const { return titleFontName_; }
  Label* getTitleRenderer() const { return title_; }
  Label* getTitleLabel() const { return title_; }

  void setPressedActionEnabled(bool enabled) { pressedActionEnabled_ = enabled; }
  // Mirrors the button's pictures (not its title).
  void setFlippedX(bool flipped) override;
  bool isPressedActionEnabled() const { return pressedActionEnabled_; }
  void setZoomScale(float scale) { zoomScale_ = scale; }
  float getZoomScale() const { return zoomScale_; }

  Scale9Sprite* getRendererNormal() const { return normal_; }
  Scale9Sprite* getRendererClicked() const { return pressed_; }
  Scale9Sprite* getRendererDisabled() const { return disabled_; }

  Size getVirtualRendererSize() const override;
  void ignoreContentAdaptWithSize(bool ignore) override;

  Button() = default;

 protected:
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  void onSizeChanged() override;
  Widget* createCloneInstance() override { return Button::create(); }
  void copySpecialProperties(Widget* model) override;

  bool loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType type, bool& loaded,
                std::string& keptName);
  void ensureTitle();
  void layoutRenderer(Scale9Sprite* renderer, float& baseScaleX, float& baseScaleY);

  Scale9Sprite* normal_ = nullptr;
  Scale9Sprite* pressed_ = nullptr;
  Scale9Sprite* disabled_ = nullptr;
  Label* title_ = nullptr;
  bool normalLoaded_ = false, pressedLoaded_ = false, disabledLoaded_ = false;
  std::string normalName_, pressedName_, disabledName_;
  TextureResType normalType_ = TextureResType::LOCAL, pressedType_ = TextureResType::LOCAL,
                 disabledType_ = TextureResType::LOCAL;
  bool scale9_ = false;
  Rect capInsets_;
  bool pressedActionEnabled_ = false;
  float zoomScale_ = kDefaultZoomScale;
  float normalScaleX_ = 1, normalScaleY_ = 1, pressedScaleX_ = 1, pressedScaleY_ = 1, disabledScaleX_ = 1,
        disabledScaleY_ = 1;
  std::string titleFontName_;
  float titleFontSize_ = 14.0f;
  Color3B titleColor_ = Color3B::WHITE;
};

}  // namespace engine::ui
