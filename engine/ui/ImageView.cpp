// ImageView.cpp - the picture widget.
#include "engine/ui/ImageView.h"

#include "engine/base/Log.h"

namespace engine::ui {

// Shows one picture through a Scale9Sprite kept as a protected child. init creates that sprite and
// must run before loadTexture or the setters, which use it unchecked. Loading a picture passes the
// sprite's original size to the widget, and onSizeChanged then fits the sprite to the content
// size, by slicing or by scaling.
ImageView* ImageView::create() {
  ImageView* view = makeRef<ImageView>();
  if (!view) return nullptr;
  return initOrNull(view, view->init());
}

ImageView* ImageView::create(const std::string& name, TextureResType type) {
  ImageView* view = makeRef<ImageView>();
  if (!view) return nullptr;
  return initOrNull(view, view->init() && view->loadTexture(name, type));
}

bool ImageView::init() {
  renderer_ = Scale9Sprite::create();
  if (!renderer_) return false;
  renderer_->setScale9Enabled(false);
  addProtectedChild(renderer_, -1);
  ignoreSize_ = true;
  return Widget::init();
}

bool ImageView::loadTexture(const std::string& name, TextureResType type) {
  // Stored before the load is tried, so a copy made from this view asks for the same picture.
  name_ = name;
  type_ = type;
  // An empty name fails without touching the picture already shown.
  if (name.empty()) return false;
  const bool ok =
      type == TextureResType::PLIST ? renderer_->setSpriteFrame(name) : renderer_->setTexture(name);
  if (!ok) {
    log("ImageView: picture '%s' not found", name.c_str());
    return false;
  }
  setSizeFromRenderer(getVirtualRendererSize());
  return true;
}

void ImageView::setScale9Enabled(bool enabled) {
  scale9_ = enabled;
  renderer_->setScale9Enabled(enabled);
  ignoreContentAdaptWithSize(!enabled);
}

void ImageView::setCapInsets(const Rect& insets) { renderer_->setCapInsets(insets); }

void ImageView::onSizeChanged() {
  if (!renderer_) return;
  renderer_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
  const Size original = renderer_->getOriginalSize();
  // An original size of zero would divide by zero below, so it takes the sliced path too.
  if (scale9_ || original.width <= 0 || original.height <= 0) {
    renderer_->setContentSize(contentSize_);
    renderer_->setScale(1.0f);
  } else {
    renderer_->setContentSize(original);
    // Stretches each axis by itself: a 100x50 picture in 200x50 content gets scales 2 and 1.
    renderer_->setScale(contentSize_.width / original.width, contentSize_.height / original.height);
  }
}

void ImageView::copySpecialProperties(Widget* model) {
  auto* view = dynamic_cast<ImageView*>(model);
  if (!view) return;
  if (!view->name_.empty()) loadTexture(view->name_, view->type_);
  scale9_ = view->scale9_;
  renderer_->setScale9Enabled(scale9_);
  renderer_->setCapInsets(view->renderer_->getCapInsets());
}

}  // namespace engine::ui
