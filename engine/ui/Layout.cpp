// Layout.cpp - the container widget.
#include "engine/ui/Layout.h"

#include "engine/scene/Renderer.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine::ui {

// Builds a container that can paint a colour, show a background sprite and clip what it draws. The
// background is a protected child that onSizeChanged centres and sizes to the content. When
// drawing, visit sets up the clip if wanted and then hands over to Widget, while draw paints the
// colour before the widget's own drawing.
Layout* Layout::create() {
  Layout* layout = makeRef<Layout>();
  if (!layout) return nullptr;
  return initOrNull(layout, layout->init());
}

bool Layout::init() {
  if (!Widget::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  ignoreSize_ = false;
  return true;
}

void Layout::setBackGroundImage(const std::string& file, TextureResType type) {
  if (background_) {
    removeProtectedChild(background_);
    background_ = nullptr;
  }
  backgroundFile_ = file;
  backgroundType_ = type;
  // An empty name just takes the old background away.
  if (file.empty()) return;
  Scale9Sprite* sprite = type == TextureResType::PLIST ? Scale9Sprite::createWithSpriteFrameName(file)
                                                       : Scale9Sprite::create(file);
  if (!sprite) return;
  background_ = sprite;
  addProtectedChild(sprite, -1);
  // The new sprite has not been fitted yet, so it is placed and sized now rather than at the next
  // resize.
  onSizeChanged();
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
  if (background_) background_->setScale9Enabled(enabled);
}

void Layout::onSizeChanged() {
  if (!background_) return;
  background_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
  background_->setContentSize(contentSize_);
}

void Layout::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
  if (!visible_) return;
  if (!clipping_) {
    Widget::visit(renderer, parentToWorld);
    return;
  }
  // Needed for the clip rectangle alone; Widget::visit below still gets the parent's transform.
  const AffineTransform world = parentToWorld * getNodeToParentTransform();
  const bool clipped = renderer.beginRectClipping(world, contentSize_);
  Widget::visit(renderer, parentToWorld);
  // Ended only if it was begun, so the begin and end calls stay paired.
  if (clipped) renderer.endRectClipping();
}

void Layout::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
  if (colorType_ != BackGroundColorType::NONE && bgOpacity_ > 0) {
    // Multiplies the two opacities on a 0 to 255 scale: 128 with 128 gives 16384 / 255, cut to 64.
    const auto alpha = static_cast<uint8_t>(bgOpacity_ * displayedOpacity_ / 255);
    renderer.drawSolidRect(nodeToWorld, contentSize_, Color4B(bgColor_, alpha));
  }
  Widget::draw(renderer, nodeToWorld);
}

void Layout::copySpecialProperties(Widget* model) {
  auto* layout = dynamic_cast<Layout*>(model);
  if (!layout) return;
  clipping_ = layout->clipping_;
  colorType_ = layout->colorType_;
  bgColor_ = layout->bgColor_;
  bgOpacity_ = layout->bgOpacity_;
  type_ = layout->type_;
  if (!layout->backgroundFile_.empty()) setBackGroundImage(layout->backgroundFile_, layout->backgroundType_);
}

}  // namespace engine::ui
