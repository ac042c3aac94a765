// ActionEase.h - easings: the time curves, and actions that run an inner action on a curve.
// Whatever the curve, the inner action gets t = 1 at the end, so it ends in its exact end state.
#pragma once

#include "engine/actions/Action.h"

namespace engine {

namespace tween {
// Offers the curves as plain functions and as actions that wrap another action. Two macros
// generate the classes, one for curves of time alone and one for curves with a rate or period,
// which is kept in param_ and handed on to clones. The macros are undefined at the end, and the
// create bodies come from matching macros in the .cpp, so a new easing needs an entry in both
// places.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
float expoEaseIn(float t);
float expoEaseOut(float t);
float expoEaseInOut(float t);
float sineEaseIn(float t);
float sineEaseOut(float t);
float sineEaseInOut(float t);
float backEaseIn(float t);
float backEaseOut(float t);
float backEaseInOut(float t);
// In the elastic curves a period of 0 or less is replaced by 0.3, or by 0.45 for the in-out form.
float elasticEaseIn(float t, float period);
float elasticEaseOut(float t, float period);
float elasticEaseInOut(float t, float period);
float bounceEaseIn(float t);
float bounceEaseOut(float t);
float bounceEaseInOut(float t);
}  // namespace tween

class ActionEase : public ActionInterval {
 public:
  ~ActionEase() override;
  // The pointer is borrowed: the ease keeps its own reference and drops it when destroyed.
  ActionInterval* getInnerAction() const { return inner_; }
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 protected:
  ActionEase() = default;
  bool initWithAction(ActionInterval* action, float param);
  // Called by update only for t strictly between 0 and 1. The result may lie outside that range,
  // so inner actions must cope with such values.
  virtual float ease(float t) const = 0;

  // Retained in initWithAction; null only if that was not reached or refused its argument.
  ActionInterval* inner_ = nullptr;
  float param_ = 0.0f;  // rate or period
};

// A clone wraps a clone of the inner action, because two eases sharing one would overwrite each
// other's target and start values.
#define ENGINE_EASE_CLASS(Name, Curve)                               \
  class Name : public ActionEase {                                   \
   public:                                                           \
    static Name* create(ActionInterval* action);                     \
    Name* clone() const override { return create(inner_->clone()); } \
                                                                     \
   protected:                                                        \
    Name() = default;                                                \
    float ease(float t) const override { return tween::Curve(t); }   \
  };

// Default applies when create is called without a parameter; clone passes param_ explicitly, so a
// copy keeps its own rate or period.
#define ENGINE_EASE_CLASS_PARAM(Name, Curve, Default)                        \
  class Name : public ActionEase {                                           \
   public:                                                                   \
    static Name* create(ActionInterval* action, float param = Default);      \
    Name* clone() const override { return create(inner_->clone(), param_); } \
                                                                             \
   protected:                                                                \
    Name() = default;                                                        \
    float ease(float t) const override { return tween::Curve(t, param_); }   \
  };

// With a rate (the exponent).
ENGINE_EASE_CLASS_PARAM(EaseIn, easeIn, 2.0f)
ENGINE_EASE_CLASS_PARAM(EaseOut, easeOut, 2.0f)
ENGINE_EASE_CLASS_PARAM(EaseInOut, easeInOut, 2.0f)
ENGINE_EASE_CLASS(EaseExponentialIn, expoEaseIn)
ENGINE_EASE_CLASS(EaseExponentialOut, expoEaseOut)
ENGINE_EASE_CLASS(EaseExponentialInOut, expoEaseInOut)
ENGINE_EASE_CLASS(EaseSineIn, sineEaseIn)
ENGINE_EASE_CLASS(EaseSineOut, sineEaseOut)
ENGINE_EASE_CLASS(EaseSineInOut, sineEaseInOut)
ENGINE_EASE_CLASS(EaseBackIn, backEaseIn)
ENGINE_EASE_CLASS(EaseBackOut, backEaseOut)
ENGINE_EASE_CLASS(EaseBackInOut, backEaseInOut)
// With a period.
ENGINE_EASE_CLASS_PARAM(EaseElasticIn, elasticEaseIn, 0.3f)
ENGINE_EASE_CLASS_PARAM(EaseElasticOut, elasticEaseOut, 0.3f)
ENGINE_EASE_CLASS_PARAM(EaseElasticInOut, elasticEaseInOut, 0.3f)
ENGINE_EASE_CLASS(EaseBounceIn, bounceEaseIn)
ENGINE_EASE_CLASS(EaseBounceOut, bounceEaseOut)
ENGINE_EASE_CLASS(EaseBounceInOut, bounceEaseInOut)

#undef ENGINE_EASE_CLASS
#undef ENGINE_EASE_CLASS_PARAM

}  // namespace engine
