// ActionInterval.h - timed actions (move, scale, rotate, fade, tint, jump, Bezier, delay) and the
// composites (sequence, spawn, repeat, repeat forever).
//
// To-actions follow an eased time past their target (a back-out or elastic ease overshoots) and end
// exactly on it; By-actions add to the value the node had when the action started.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

// Children in order; an instant child fires in the frame in which the sequence's time reaches it.
class Sequence : public ActionInterval {
 public:
  // Null arguments (a trailing nullptr, or a factory that failed) are skipped.
  template <class... Args>
  static Sequence* create(Args... actions) {
    std::vector<FiniteTimeAction*> list;
    (append(list, actions), ...);
    return createWithVector(list);
  }
  static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
  ~Sequence() override;

  Sequence* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  Sequence() = default;
  static void append(std::vector<FiniteTimeAction*>& list, FiniteTimeAction* action) {
    if (action != nullptr) list.push_back(action);
  }
  static void append(std::vector<FiniteTimeAction*>&, std::nullptr_t) {}

  std::vector<FiniteTimeAction*> actions_;
  std::vector<double> starts_;
  std::size_t current_ = 0;
  bool currentStarted_ = false;
};

// Children together; lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  template <class... Args>
  static Spawn* create(Args... actions) {
    std::vector<FiniteTimeAction*> list;
    (append(list, actions), ...);
    return createWithVector(list);
  }
  static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
  ~Spawn() override;

  Spawn* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  Spawn() = default;
  static void append(std::vector<FiniteTimeAction*>& list, FiniteTimeAction* action) {
    if (action != nullptr) list.push_back(action);
  }
  static void append(std::vector<FiniteTimeAction*>&, std::nullptr_t) {}

  std::vector<FiniteTimeAction*> actions_;
  std::vector<bool> done_;
};

// The inner action `times` times in a row; each round starts from the node's values at that moment.
class Repeat : public ActionInterval {
 public:
  static Repeat* create(FiniteTimeAction* action, unsigned times);
  ~Repeat() override;

  Repeat* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  FiniteTimeAction* getInnerAction() const { return inner_; }

 protected:
  Repeat() = default;
  void finishRound();

  FiniteTimeAction* inner_ = nullptr;
  unsigned times_ = 0;
  unsigned roundsDone_ = 0;
};

// Never done; the time left over at the end of a round counts in the next one.
class RepeatForever : public ActionInterval {
 public:
  static RepeatForever* create(ActionInterval* action);
  ~RepeatForever() override;

  RepeatForever* clone() const override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  bool isDone() const override { return false; }
  ActionInterval* getInnerAction() const { return inner_; }

 protected:
  RepeatForever() = default;
  ActionInterval* inner_ = nullptr;
};

class DelayTime : public ActionInterval {
 public:
  static DelayTime* create(float duration);
  DelayTime* clone() const override;
  void update(float) override {}

 protected:
  DelayTime() = default;
};

class MoveBy : public ActionInterval {
 public:
  static MoveBy* create(float duration, const Vec2& delta);
  MoveBy* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  MoveBy() = default;
  Vec2 delta_, start_, previous_;
};

class MoveTo : public ActionInterval {
 public:
  static MoveTo* create(float duration, const Vec2& position);
  MoveTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  MoveTo() = default;
  Vec2 end_, start_;
};

class ScaleTo : public ActionInterval {
 public:
  static ScaleTo* create(float duration, float scale);
  static ScaleTo* create(float duration, float scaleX, float scaleY);
  ScaleTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  ScaleTo() = default;
  float endX_ = 1, endY_ = 1, startX_ = 1, startY_ = 1;
};

// Multiplies the start scale.
class ScaleBy : public ScaleTo {
 public:
  static ScaleBy* create(float duration, float scale);
  static ScaleBy* create(float duration, float scaleX, float scaleY);
  ScaleBy* clone() const override;
  void startWithTarget(Node* target) override;

 protected:
  ScaleBy() = default;
  float byX_ = 1, byY_ = 1;
};

// Turns the short way round (at most 180 degrees).
class RotateTo : public ActionInterval {
 public:
  static RotateTo* create(float duration, float degrees);
  RotateTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  RotateTo() = default;
  float to_ = 0, start_ = 0, end_ = 0;
};

class RotateBy : public ActionInterval {
 public:
  static RotateBy* create(float duration, float degrees);
  RotateBy* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  RotateBy() = default;
  float by_ = 0, start_ = 0;
};

class FadeTo : public ActionInterval {
 public:
  static FadeTo* create(float duration, uint8_t opacity);
  FadeTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  FadeTo() = default;
  uint8_t to_ = 255, from_ = 255;
};

// From the current opacity to 255.
class FadeIn : public FadeTo {
 public:
  static FadeIn* create(float duration);
  FadeIn* clone() const override;

 protected:
  FadeIn() = default;
};

// From the current opacity to 0.
class FadeOut : public FadeTo {
 public:
  static FadeOut* create(float duration);
  FadeOut* clone() const override;

 protected:
  FadeOut() = default;
};

class TintTo : public ActionInterval {
 public:
  static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
  static TintTo* create(float duration, const Color3B& color);
  TintTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  TintTo() = default;
  Color3B to_, from_;
};

// Parabolic hops while moving by `delta`.
class JumpBy : public ActionInterval {
 public:
  static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
  JumpBy* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  JumpBy() = default;
  Vec2 delta_, start_;
  float height_ = 0;
  int jumps_ = 1;
};

class JumpTo : public JumpBy {
 public:
  static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
  JumpTo* clone() const override;
  void startWithTarget(Node* target) override;

 protected:
  JumpTo() = default;
  Vec2 end_;
};

struct BezierConfig {
  Vec2 endPosition;
  Vec2 controlPoint_1;
  Vec2 controlPoint_2;
};

// Cubic Bezier from the start position; the points are relative to it.
class BezierBy : public ActionInterval {
 public:
  static BezierBy* create(float duration, const BezierConfig& config);
  BezierBy* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  BezierBy() = default;
  BezierConfig config_;
  Vec2 start_;
};

// The points are absolute.
class BezierTo : public BezierBy {
 public:
  static BezierTo* create(float duration, const BezierConfig& config);
  BezierTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  BezierTo() = default;
  BezierConfig absolute_;
};

}  // namespace engine
