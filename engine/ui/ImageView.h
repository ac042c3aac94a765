// ImageView.h - a widget showing one picture, optionally nine-sliced to its content size.
#pragma once

#include <string>

#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// Keeps one picture sprite centred in a widget and remembers how the picture was chosen, so a
// clone can load it again. The sprite's original size also serves as the widget's virtual renderer
// size. Cloning starts from an empty view made by createCloneInstance, which copySpecialProperties
// then fills from the model.
class ImageView : public Widget {
 public:
  static ImageView* create();
  // Null when the picture cannot be found.
  static ImageView* create(const std::string& name, TextureResType type = TextureResType::LOCAL);
  bool init() override;

  bool loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return scale9_; }
  void setCapInsets(const Rect& insets);
  Scale9Sprite* getRenderer() const { return renderer_; }
  Size getVirtualRendererSize() const override {
    return renderer_ ? renderer_->getOriginalSize() : Size::ZERO;
  }

  ImageView() = default;

 protected:
  void onSizeChanged() override;
  Widget* createCloneInstance() override { return ImageView::create(); }
  void copySpecialProperties(Widget* model) override;

  // Null until init has run, which is why getVirtualRendererSize and onSizeChanged test it.
  Scale9Sprite* renderer_ = nullptr;
  bool scale9_ = false;
  std::string name_;
  TextureResType type_ = TextureResType::LOCAL;
};

}  // namespace engine::ui
