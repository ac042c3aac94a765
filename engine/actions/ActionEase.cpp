// ActionEase.cpp - easing curves and the ease actions.
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace engine {

namespace tween {

namespace {
// Bends the time of an action along a curve. The ease is the action that gets stepped: its own
// elapsed time gives t, the subclass's curve changes it, and the inner action receives the result
// through update alone. Start and stop are passed on to the inner action, which they use without a
// null check, so an ease has to be initialised with an action first.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kOvershoot = 1.70158f;
}  // namespace

float easeIn(float t, float rate) { return std::pow(t, rate); }

// A rate of 0 would divide by zero, so it gives linear time.
float easeOut(float t, float rate) { return rate == 0.0f ? t : std::pow(t, 1.0f / rate); }

// Two mirrored halves: with rate 2, 0.25 gives 0.125 and 0.75 gives 0.875.
float easeInOut(float t, float rate) {
  t *= 2.0f;
  if (t < 1.0f) return 0.5f * std::pow(t, rate);
  return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}

// Reaches only 0.999 at t = 1; ActionEase::update skips the curve there, so an eased action still
// ends on 1.
float expoEaseIn(float t) { return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f; }

float expoEaseOut(float t) { return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t); }

float expoEaseInOut(float t) {
  if (t == 0.0f || t == 1.0f) return t;
  t *= 2.0f;
  if (t < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
  return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (t - 1.0f)));
}

float sineEaseIn(float t) { return 1.0f - std::cos(t * kPi / 2.0f); }

float sineEaseOut(float t) { return std::sin(t * kPi / 2.0f); }

float sineEaseInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1.0f); }

// Falls below 0 first: t = 0.5 gives about -0.088.
float backEaseIn(float t) { return t * t * ((kOvershoot + 1.0f) * t - kOvershoot); }

float backEaseOut(float t) {
  t -= 1.0f;
  return t * t * ((kOvershoot + 1.0f) * t + kOvershoot) + 1.0f;
}

float backEaseInOut(float t) {
  const float o = kOvershoot * 1.525f;
  t *= 2.0f;
  if (t < 1.0f) return t * t * ((o + 1.0f) * t - o) / 2.0f;
  t -= 2.0f;
  return t * t * ((o + 1.0f) * t + o) / 2.0f + 1.0f;
}

float elasticEaseIn(float t, float period) {
  if (t == 0.0f || t == 1.0f) return t;
  if (period <= 0.0f) period = 0.3f;
  // A quarter period of shift puts the sine at -1 when t is 1, so the negated product would meet 1
  // there.
  const float s = period / 4.0f;
  t -= 1.0f;
  return -std::pow(2.0f, 10.0f * t) * std::sin((t - s) * 2.0f * kPi / period);
}

float elasticEaseOut(float t, float period) {
  if (t == 0.0f || t == 1.0f) return t;
  if (period <= 0.0f) period = 0.3f;
  const float s = period / 4.0f;
  return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2.0f * kPi / period) + 1.0f;
}

float elasticEaseInOut(float t, float period) {
  if (t == 0.0f || t == 1.0f) return t;
  if (period <= 0.0f) period = 0.3f * 1.5f;
  const float s = period / 4.0f;
  t = t * 2.0f - 1.0f;
  if (t < 0.0f) return -0.5f * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * 2.0f * kPi / period);
  return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2.0f * kPi / period) * 0.5f + 1.0f;
}

// Four parabolas that meet at the value 1, where the bounces hit. Between the hits the curve falls
// back to 0.75, then 0.9375, then 0.984375.
float bounceEaseOut(float t) {
  if (t < 1.0f / 2.75f) return 7.5625f * t * t;
  if (t < 2.0f / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

float bounceEaseIn(float t) { return 1.0f - bounceEaseOut(1.0f - t); }

float bounceEaseInOut(float t) {
  if (t < 0.5f) return (1.0f - bounceEaseOut(1.0f - 2.0f * t)) * 0.5f;
  return bounceEaseOut(2.0f * t - 1.0f) * 0.5f + 0.5f;
}

}  // namespace tween

ActionEase::~ActionEase() {
  if (inner_ != nullptr) inner_->release();
}

// Takes a reference that the destructor gives back. The duration is copied here, so changing the
// inner action's duration later does not change the length of the ease.
bool ActionEase::initWithAction(ActionInterval* action, float param) {
  if (action == nullptr) return false;
  action->retain();
  inner_ = action;
  param_ = param;
  return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void ActionEase::stop() {
  inner_->stop();
  ActionInterval::stop();
}

// Values outside 0 to 1, as an enclosing ease can pass, are cut to the ends here. Only the curve
// of this ease can send the inner action past them.
void ActionEase::update(float t) {
  if (t >= 1.0f) {
    inner_->update(1.0f);
  } else if (t <= 0.0f) {
    inner_->update(0.0f);
  } else {
    inner_->update(ease(t));
  }
}

// The allocation may return null, hence the test before initWithAction. The 0 is a filler: these
// curves take time alone.
#define ENGINE_EASE_CREATE(Name)                                      \
  Name* Name::create(ActionInterval* action) {                        \
    auto* ease = new (std::nothrow) Name();                           \
    return initOrNull(ease, ease && ease->initWithAction(action, 0)); \
  }
#define ENGINE_EASE_CREATE_PARAM(Name)                                    \
  Name* Name::create(ActionInterval* action, float param) {               \
    auto* ease = new (std::nothrow) Name();                               \
    return initOrNull(ease, ease && ease->initWithAction(action, param)); \
  }

ENGINE_EASE_CREATE_PARAM(EaseIn)
ENGINE_EASE_CREATE_PARAM(EaseOut)
ENGINE_EASE_CREATE_PARAM(EaseInOut)
ENGINE_EASE_CREATE(EaseExponentialIn)
ENGINE_EASE_CREATE(EaseExponentialOut)
ENGINE_EASE_CREATE(EaseExponentialInOut)
ENGINE_EASE_CREATE(EaseSineIn)
ENGINE_EASE_CREATE(EaseSineOut)
ENGINE_EASE_CREATE(EaseSineInOut)
ENGINE_EASE_CREATE(EaseBackIn)
ENGINE_EASE_CREATE(EaseBackOut)
ENGINE_EASE_CREATE(EaseBackInOut)
ENGINE_EASE_CREATE_PARAM(EaseElasticIn)
ENGINE_EASE_CREATE_PARAM(EaseElasticOut)
ENGINE_EASE_CREATE_PARAM(EaseElasticInOut)
ENGINE_EASE_CREATE(EaseBounceIn)
ENGINE_EASE_CREATE(EaseBounceOut)
ENGINE_EASE_CREATE(EaseBounceInOut)

}  // namespace engine
