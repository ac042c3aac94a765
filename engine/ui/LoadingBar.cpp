// LoadingBar.cpp - the loading bar.
#include "engine/ui/LoadingBar.h"

#include <algorithm>

namespace engine::ui {

// Draws a bar by resizing one nine-slice child to a share of the widget's width. Percentage and
// direction setters store their value and run onSizeChanged(), which derives the child's anchor,
// position and size from scratch. init() has to create that child before a picture can be loaded.
LoadingBar* LoadingBar::create() {
  LoadingBar* bar = makeRef<LoadingBar>();
  if (!bar) return nullptr;
  return initOrNull(bar, bar->init());
}

LoadingBar* LoadingBar::create(const std::string& name, TextureResType type, float percent) {
  LoadingBar* bar = makeRef<LoadingBar>();
  if (!bar) return nullptr;
  if (!bar->init() || !bar->loadTexture(name, type)) return initOrNull(bar, false);
  bar->setPercent(percent);
  return initOrNull(bar, true);
}

bool LoadingBar::init() {
  bar_ = Scale9Sprite::create();
  if (!bar_) return false;
  addProtectedChild(bar_, -1);
  ignoreSize_ = true;
  return Widget::init();
}

bool LoadingBar::loadTexture(const std::string& name, TextureResType type) {
  name_ = name;
  type_ = type;
  // An empty name is remembered but fails here, leaving the picture and the size as they were.
  if (name.empty()) return false;
  const bool ok = type == TextureResType::PLIST ? bar_->setSpriteFrame(name) : bar_->setTexture(name);
  // Runs even when loading failed; the size then comes from whatever picture bar_ still holds.
  setSizeFromRenderer(getVirtualRendererSize());
  return ok;
}

void LoadingBar::setPercent(float percent) {
  percent_ = std::clamp(percent, 0.0f, 100.0f);
  onSizeChanged();
}

void LoadingBar::setDirection(Direction direction) {
  direction_ = direction;
  onSizeChanged();
}

void LoadingBar::setScale9Enabled(bool enabled) {
  scale9_ = enabled;
  bar_->setScale9Enabled(enabled);
  ignoreContentAdaptWithSize(!enabled);
}

float LoadingBar::getShownWidth() const { return contentSize_.width * percent_ / 100.0f; }

// The anchor sits on the fixed edge so the other end moves. At width 200 and 25 percent, RIGHT
// puts the anchor at x = 200 with width 50, covering 150 to 200.
void LoadingBar::onSizeChanged() {
  if (!bar_) return;
  const bool left = direction_ == Direction::LEFT;
  bar_->setAnchorPoint(Vec2(left ? 0.0f : 1.0f, 0.5f));
  bar_->setPosition(left ? 0.0f : contentSize_.width, contentSize_.height / 2);
  bar_->setContentSize(Size(getShownWidth(), contentSize_.height));
}

void LoadingBar::copySpecialProperties(Widget* model) {
  auto* bar = dynamic_cast<LoadingBar*>(model);
  if (!bar) return;
  if (!bar->name_.empty()) loadTexture(bar->name_, bar->type_);
  scale9_ = bar->scale9_;
  direction_ = bar->direction_;
  setPercent(bar->percent_);
}

}  // namespace engine::ui
