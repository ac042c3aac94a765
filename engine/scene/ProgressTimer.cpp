// ProgressTimer.cpp - the progress timer and its actions.
#include "engine/scene/ProgressTimer.h"

#include <algorithm>

namespace engine {

// Shows part of one sprite by a percentage and changes that percentage over time. The sprite is
// kept as a protected child, so it stays out of the public child list, and the timer takes over
// its size. The two actions end in setPercentage, which clamps, and getShownRect turns the stored
// value into a rectangle when asked.
ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  if (!sprite) return nullptr;
  ProgressTimer* timer = makeRef<ProgressTimer>();
  if (!timer) return nullptr;
  if (!timer->init()) return initOrNull(timer, false);
  timer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  timer->setSprite(sprite);
  return initOrNull(timer, true);
}

void ProgressTimer::setSprite(Sprite* sprite) {
  // A null sprite is ignored, so a timer that has a sprite can have it replaced but not cleared.
  if (sprite == sprite_ || !sprite) return;
  if (sprite_) removeProtectedChild(sprite_);
  sprite_ = sprite;
  addProtectedChild(sprite, 0);
  setContentSize(sprite->getContentSize());
  // With its corner at the timer's origin and the sizes equal, the sprite's coordinates match
  // those of getShownRect.
  sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  sprite->setPosition(0, 0);
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
  midpoint_ = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
  changeRate_ = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = std::clamp(percentage, 0.0f, 100.0f); }

Rect ProgressTimer::getShownRect() const {
  const float p = percentage_ / 100.0f;
  const float w = contentSize_.width, h = contentSize_.height;
  // Along an axis that follows the percentage the shown part grows from the midpoint outwards.
  const float fx = 1.0f - changeRate_.x * (1.0f - p);
  const float fy = 1.0f - changeRate_.y * (1.0f - p);
  const float sw = w * fx, sh = h * fy;
  const float x = (w - sw) * midpoint_.x;
  const float y = (h - sh) * midpoint_.y;
  return Rect(x, y, sw, sh);
}

void ProgressTimer::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
  // Node's walk skips the protected sprite; the timer's draw shows its part.
  Node::visit(renderer, parentToWorld);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
  ProgressFromTo* action = makeRef<ProgressFromTo>();
  if (!action) return nullptr;
  action->from_ = fromPercentage;
  action->to_ = toPercentage;
  return initOrNull(action, action->initWithDuration(duration));
}

ProgressFromTo* ProgressFromTo::clone() const { return create(duration_, from_, to_); }

void ProgressFromTo::startWithTarget(Node* target) { ActionInterval::startWithTarget(target); }

void ProgressFromTo::update(float t) {
  // On a target that is not a ProgressTimer the action runs its time without effect.
  if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(interpolateTo(from_, to_, t));
}

ProgressTo* ProgressTo::create(float duration, float percentage) {
  ProgressTo* action = makeRef<ProgressTo>();
  if (!action) return nullptr;
  action->to_ = percentage;
  return initOrNull(action, action->initWithDuration(duration));
}

// The start value is not copied, since startWithTarget reads it anew from the timer at each start.
ProgressTo* ProgressTo::clone() const { return create(duration_, to_); }

void ProgressTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (auto* timer = dynamic_cast<ProgressTimer*>(target)) from_ = timer->getPercentage();
}

void ProgressTo::update(float t) {
  if (auto* timer = dynamic_cast<ProgressTimer*>(target_)) timer->setPercentage(interpolateTo(from_, to_, t));
}

}  // namespace engine
