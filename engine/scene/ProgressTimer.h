// ProgressTimer.h - shows part of a sprite by a percentage: a bar growing from a midpoint along the
// change rate, or a radial sweep. ProgressFromTo / ProgressTo animate the percentage.
#pragma once

#include "engine/actions/Action.h"
#include "engine/scene/ProtectedNode.h"
#include "engine/scene/Sprite.h"

namespace engine {

class ProgressTimer : public ProtectedNode {
 public:
  enum class Type { RADIAL, BAR };

  // Null without a sprite.
  static ProgressTimer* create(Sprite* sprite);

  void setSprite(Sprite* sprite);
  Sprite* getSprite() const { return sprite_; }
  void setType(Type type) { type_ = type; }
  Type getType() const { return type_; }
  // Bar: where the bar starts (0..1 in each axis); radial: the centre of the sweep.
  void setMidpoint(const Vec2& midpoint);
  const Vec2& getMidpoint() const { return midpoint_; }
  // Bar: how much each axis follows the percentage ((1, 0): horizontal only).
  void setBarChangeRate(const Vec2& rate);
  const Vec2& getBarChangeRate() const { return changeRate_; }
  void setReverseDirection(bool reverse) { reverse_ = reverse; }
  bool isReverseDirection() const { return reverse_; }
  // Clamped to 0..100.
  void setPercentage(float percentage);
  float getPercentage() const { return percentage_; }
  // Bar: the part of the sprite shown, in its content coordinates.
  Rect getShownRect() const;
  // The sprite is drawn by the timer (only the shown part), never on its own.
  void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

  ProgressTimer() = default;

 private:
  Sprite* sprite_ = nullptr;
  Type type_ = Type::RADIAL;
  Vec2 midpoint_ = Vec2(0.5f, 0.5f);
  Vec2 changeRate_ = Vec2(1, 1);
  bool reverse_ = false;
  float percentage_ = 0;
};

class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
  ProgressFromTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ProgressFromTo() = default;

 private:
  float from_ = 0, to_ = 100;
};

class ProgressTo : public ActionInterval {
 public:
  static ProgressTo* create(float duration, float percentage);
  ProgressTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;
  ProgressTo() = default;

 private:
  float from_ = 0, to_ = 100;
};

}  // namespace engine
