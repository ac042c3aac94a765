// Slider.cpp - the slider.
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine::ui {
namespace {

// Builds a slider from a stretchable bar, a progress strip and three ball sprites, and turns a
// touch position into a whole percentage. The loaders record the picture names, fill the sprites
// and lay the parts out again, so pictures can be swapped after init(). Touches pass through
// percentAt() and setPercent(), while onSizeChanged() derives the layout from percent_ and the
// content size. The press-state hooks run by the widget base pick the visible ball through
// showBall().
bool loadSprite(Sprite* sprite, const std::string& name, TextureResType type) {
  if (name.empty()) return false;
  if (type == TextureResType::PLIST) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) return false;
    sprite->setSpriteFrame(frame);
    return true;
  }
  auto texture = TextureCache::getInstance()->addImage(name);
  if (!texture) return false;
  sprite->setTexture(texture.get());
  // Selects the whole image, since the sprite may still hold the rectangle of an earlier frame.
  sprite->setTextureRect(Rect(0, 0, texture->getContentWidth(), texture->getContentHeight()));
  return true;
}

bool loadNine(Scale9Sprite* sprite, const std::string& name, TextureResType type) {
  // An empty name counts as not loaded and leaves the sprite's current picture alone.
  if (name.empty()) return false;
  return type == TextureResType::PLIST ? sprite->setSpriteFrame(name) : sprite->setTexture(name);
}

}  // namespace

Slider* Slider::create() {
  Slider* slider = makeRef<Slider>();
  if (!slider) return nullptr;
  return initOrNull(slider, slider->init());
}

Slider* Slider::create(const std::string& bar, const std::string& ball, TextureResType type) {
  Slider* slider = makeRef<Slider>();
  if (!slider) return nullptr;
  return initOrNull(slider, slider->init() && slider->loadBarTexture(bar, type) &&
                                slider->loadSlidBallTextures(ball, "", "", type));
}

bool Slider::init() {
  // The parts have to exist before Widget::init(), because that calls setBright(true), which runs
  // the normal-state hook and so showBall(0).
  bar_ = Scale9Sprite::create();
  progress_ = Scale9Sprite::create();
  if (!bar_ || !progress_) return false;
  progress_->setAnchorPoint(Vec2(0, 0.5f));
  addProtectedChild(bar_, -3);
  addProtectedChild(progress_, -2);
  for (Sprite*& ball : ball_) {
    ball = Sprite::create();
    if (!ball) return false;
    addProtectedChild(ball, -1);
  }
  ignoreSize_ = true;
  if (!Widget::init()) return false;
  setTouchEnabled(true);
  return true;
}

bool Slider::loadBarTexture(const std::string& name, TextureResType type) {
  barName_ = name;
  type_ = type;
  const bool ok = loadNine(bar_, name, type);
  // While the size follows the picture, this makes the slider as large as the bar's original
  // picture; otherwise only the layout is redone.
  setSizeFromRenderer(getVirtualRendererSize());
  return ok;
}

bool Slider::loadProgressBarTexture(const std::string& name, TextureResType type) {
  progressName_ = name;
  const bool ok = loadNine(progress_, name, type);
  onSizeChanged();
  return ok;
}

bool Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType type) {
  const std::string names[3] = {normal, pressed, disabled};
  bool ok = true;
  for (int i = 0; i < 3; ++i) {
    ballNames_[i] = names[i];
    ballLoaded_[i] = loadSprite(ball_[i], names[i], type);
    // An empty name is not a failure: that state has no picture of its own, and showBall() falls
    // back to the normal ball.
    if (!names[i].empty() && !ballLoaded_[i]) ok = false;
  }
  showBall(bright_ ? (highlighted_ ? 1 : 0) : 2);
  onSizeChanged();
  return ok;
}

void Slider::setPercent(int percent) {
  percent_ = std::clamp(percent, 0, 100);
  onSizeChanged();
}

void Slider::onSizeChanged() {
  if (!bar_) return;
  const float w = contentSize_.width, h = contentSize_.height;
  bar_->setPosition(w / 2, h / 2);
  bar_->setContentSize(contentSize_);
  // The ball's centre and the strip's right end share this x: a width of 200 at 25 percent gives
  // 50. The strip is anchored at its left edge, so it grows rightwards from 0.
  const float x = w * static_cast<float>(percent_) / 100.0f;
  progress_->setPosition(0, h / 2);
  progress_->setContentSize(Size(x, progress_->hasPicture() ? h : 0));
  for (Sprite* ball : ball_) ball->setPosition(x, h / 2);
}

int Slider::percentAt(const Vec2& worldPoint) const {
  const Vec2 local = convertToNodeSpace(worldPoint);
  // Avoids dividing by zero before the slider has a width.
  if (contentSize_.width <= 0) return 0;
  // With a width of 200, a local x of 75 gives 37.5, which rounds to 38; an x of -10 gives -5,
  // which is clamped to 0.
  return std::clamp(static_cast<int>(std::lround(local.x / contentSize_.width * 100.0f)), 0, 100);
}

void Slider::report(EventType type) {
  if (callback_) callback_(this, type);
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
  if (!Widget::onTouchBegan(touch, event)) return false;
  RefPtr<Widget> hold(this);
  setPercent(percentAt(touch->getLocation()));
  report(EventType::ON_SLIDEBALL_DOWN);
  // Sent on each accepted press, even when the percentage stays the same; onTouchMoved() reports
  // only real changes.
  report(EventType::ON_PERCENTAGE_CHANGED);
  return true;
}

// The base version is not called, so a drag sends no MOVED event to the parent widgets or the
// touch callback, and leaving the bar does not end the pressed look.
void Slider::onTouchMoved(Touch* touch, Event*) {
  RefPtr<Widget> hold(this);
  touchMoved_ = touch->getLocation();
  if (!enabled_ || !isVisibleOnScreen()) return;  // disabled or hidden since the press
  const int before = percent_;
  setPercent(percentAt(touchMoved_));
  if (percent_ != before) report(EventType::ON_PERCENTAGE_CHANGED);
}

void Slider::onTouchEnded(Touch* touch, Event* event) {
  RefPtr<Widget> hold(this);
  highlighted_ = true;  // a drag that left the bar still ends as a release
  Widget::onTouchEnded(touch, event);
  report(EventType::ON_SLIDEBALL_UP);
}

void Slider::onTouchCancelled(Touch* touch, Event* event) {
  RefPtr<Widget> hold(this);
  Widget::onTouchCancelled(touch, event);
  report(EventType::ON_SLIDEBALL_CANCEL);
}

void Slider::showBall(int which) {
  if (!ball_[0]) return;
  // A state without a loaded picture shows the normal ball; if that is not loaded either, the loop
  // hides all three.
  if (!ballLoaded_[which]) which = 0;
  for (int i = 0; i < 3; ++i) ball_[i]->setVisible(i == which && ballLoaded_[i]);
}

void Slider::onPressStateChangedToNormal() { showBall(0); }
void Slider::onPressStateChangedToPressed() { showBall(1); }
void Slider::onPressStateChangedToDisabled() { showBall(2); }

void Slider::copySpecialProperties(Widget* model) {
  auto* slider = dynamic_cast<Slider*>(model);
  if (!slider) return;
  loadBarTexture(slider->barName_, slider->type_);
  loadProgressBarTexture(slider->progressName_, slider->type_);
  loadSlidBallTextures(slider->ballNames_[0], slider->ballNames_[1], slider->ballNames_[2], slider->type_);
  setPercent(slider->percent_);
  callback_ = slider->callback_;
}

}  // namespace engine::ui
