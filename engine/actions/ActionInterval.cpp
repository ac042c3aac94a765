// ActionInterval.cpp - timed actions and composites.
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"

namespace engine {

namespace {
// Changes node properties over time and combines actions into larger ones. The simple actions read
// the node's values when they start and compute each frame from those values and t, so no frame
// depends on the rounding of the one before. The composites turn t back into seconds, give each
// child its own fraction, and start and stop the children themselves. A child may run code that
// stops the composite or frees it, so composites hold a reference to themselves while updating and
// check target_ after a child has run.
constexpr double kEps = Scheduler::TIME_EPSILON;

template <class T>
T* finish(T* action, bool ok) {
  return initOrNull(action, ok);
}

// The copies are autoreleased; createWithVector must retain them before the pool is drained.
std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& actions) {
  std::vector<FiniteTimeAction*> copies;
  copies.reserve(actions.size());
  for (const FiniteTimeAction* a : actions) copies.push_back(a->clone());
  return copies;
}

// Eased t can pass 1, and the clamp keeps the byte from wrapping: 200 to 255 at t = 1.1 gives
// 260.5, which is stored as 255.
uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
  const float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}
}  // namespace

// ---- Sequence ----

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
  auto* seq = new (std::nothrow) Sequence();
  if (seq == nullptr) return nullptr;
  // Each child's start is the sum of the durations before it: 1, 2 and 0.5 give starts 0, 1 and 3
  // and a total of 3.5. Null entries are left out.
  double total = 0.0;
  for (FiniteTimeAction* a : actions) {
    if (a == nullptr) continue;
    a->retain();
    seq->actions_.push_back(a);
    seq->starts_.push_back(total);
    total += a->getDuration();
  }
  return finish(seq, seq->initWithDuration(static_cast<float>(total)));
}

Sequence::~Sequence() {
  for (FiniteTimeAction* a : actions_) a->release();
}

Sequence* Sequence::clone() const { return createWithVector(cloneAll(actions_)); }

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // No child is started here. Each starts when its turn comes, so it reads the values its
  // predecessor left on the node.
  current_ = 0;
  currentStarted_ = false;
}

void Sequence::stop() {
  // Only the current child can be running; earlier ones were stopped as they finished.
  if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}

void Sequence::update(float t) {
  const double now = t >= 1.0f ? static_cast<double>(duration_) : static_cast<double>(t) * duration_;
  RefPtr<Sequence> hold(this);
  // One update can pass through several children. With lengths 0.1, 0 and 1 and now at 0.5, the
  // first is finished, the second starts and finishes, and the third starts and gets 0.4. Nothing
  // is skipped in a long frame.
  while (current_ < actions_.size() && target_ != nullptr) {
    FiniteTimeAction* a = actions_[current_];
    const double start = starts_[current_];
    const double length = a->getDuration();
    if (!currentStarted_) {
      if (now + kEps < start) return;
      currentStarted_ = true;
      a->startWithTarget(target_);
    }
    // The t test finishes the remaining children at the end even if the total, rounded to float,
    // falls just short of the last child's end.
    if (t >= 1.0f || now + kEps >= start + length) {
      a->update(1.0f);
      if (target_ == nullptr) return;  // the step removed or stopped us
      a->stop();
      currentStarted_ = false;
      ++current_;
      continue;
    }
    // A zero-length child was finished above, so this does not divide by zero. The clamp matters
    // when an ease moves time backwards: current_ never goes back, so the child just waits at 0.
    a->update(static_cast<float>(std::clamp((now - start) / length, 0.0, 1.0)));
    return;
  }
}

// ---- Spawn ----

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
  auto* spawn = new (std::nothrow) Spawn();
  if (spawn == nullptr) return nullptr;
  float longest = 0.0f;
  for (FiniteTimeAction* a : actions) {
    if (a == nullptr) continue;
    a->retain();
    spawn->actions_.push_back(a);
    longest = std::max(longest, a->getDuration());
  }
  // One flag per child; it must match actions_ in size, as update and stop index both together.
  spawn->done_.assign(spawn->actions_.size(), false);
  return finish(spawn, spawn->initWithDuration(longest));
}

Spawn::~Spawn() {
  for (FiniteTimeAction* a : actions_) a->release();
}

Spawn* Spawn::clone() const { return createWithVector(cloneAll(actions_)); }

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  done_.assign(actions_.size(), false);
  for (FiniteTimeAction* a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    // Children that ended earlier were stopped in update. Setting the flags makes a second stop
    // harmless to them.
    if (!done_[i]) actions_[i]->stop();
    done_[i] = true;
  }
  ActionInterval::stop();
}

void Spawn::update(float t) {
  const double now = t >= 1.0f ? static_cast<double>(duration_) : static_cast<double>(t) * duration_;
  RefPtr<Spawn> hold(this);
  for (std::size_t i = 0; i < actions_.size() && target_ != nullptr; ++i) {
    if (done_[i]) continue;
    FiniteTimeAction* a = actions_[i];
    const double length = a->getDuration();
    if (t >= 1.0f || now + kEps >= length) {
      // Set before the call, because the child may stop this spawn from inside update, and stop()
      // then passes over it.
      done_[i] = true;
      a->update(1.0f);
      if (target_ == nullptr) return;
      a->stop();
    } else {
      // Not clamped, so an ease's undershoot reaches the children: in a spawn of 2 s, t = -0.05
      // gives a 1 s child -0.1.
      a->update(static_cast<float>(now / length));
    }
  }
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
  if (action == nullptr) return nullptr;
  auto* repeat = new (std::nothrow) Repeat();
  if (repeat == nullptr) return nullptr;
  action->retain();
  repeat->inner_ = action;
  repeat->times_ = times;
  // The length covers all rounds: 0.5 s three times gives 1.5 s. With 0 times the inner action is
  // never started.
  return finish(repeat, repeat->initWithDuration(action->getDuration() * static_cast<float>(times)));
}

Repeat::~Repeat() {
  if (inner_ != nullptr) inner_->release();
}

Repeat* Repeat::clone() const { return create(inner_->clone(), times_); }

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  roundsDone_ = 0;
  if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
  // While roundsDone_ is below times_ the inner action is in a started round. Setting them equal
  // keeps a repeated stop from stopping it twice.
  if (roundsDone_ < times_) inner_->stop();
  roundsDone_ = times_;
  ActionInterval::stop();
}

// Ends the current round and opens the next. Starting the inner action again makes it read fresh
// values, so a repeated MoveBy goes on from where the last round ended. If the update stopped this
// repeat, target_ is null and no new round may start.
void Repeat::finishRound() {
  inner_->update(1.0f);
  if (target_ == nullptr) return;
  inner_->stop();
  ++roundsDone_;
  if (roundsDone_ < times_) inner_->startWithTarget(target_);
}

void Repeat::update(float t) {
  RefPtr<Repeat> hold(this);
  const double length = inner_->getDuration();
  // An inner action without length runs all its rounds in one update, which also avoids dividing
  // by zero below.
  if (t >= 1.0f || length <= 0.0) {
    while (roundsDone_ < times_ && target_ != nullptr) finishRound();
    return;
  }
  const double now = static_cast<double>(t) * duration_;
  // Catches up on whole rounds first. With four rounds of 0.5 s and t = 0.6, now is 1.2: two
  // rounds are finished and the third gets 0.4.
  while (roundsDone_ < times_ && target_ != nullptr && now + kEps >= (roundsDone_ + 1) * length)
    finishRound();
  if (roundsDone_ >= times_ || target_ == nullptr) return;
  inner_->update(static_cast<float>(std::clamp((now - roundsDone_ * length) / length, 0.0, 1.0)));
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
  if (action == nullptr) return nullptr;
  auto* repeat = new (std::nothrow) RepeatForever();
  if (repeat == nullptr) return nullptr;
  action->retain();
  repeat->inner_ = action;
  return finish(repeat, repeat->initWithDuration(action->getDuration()));
}

RepeatForever::~RepeatForever() {
  if (inner_ != nullptr) inner_->release();
}

RepeatForever* RepeatForever::clone() const { return create(inner_->clone()); }

void RepeatForever::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void RepeatForever::stop() {
  inner_->stop();
  ActionInterval::stop();
}

// Steps the inner action directly and leaves its own elapsed_ at 0, so isDone stays false as long
// as the duration is longer than the epsilon.
void RepeatForever::step(float dt) {
  RefPtr<RepeatForever> hold(this);
  inner_->step(dt);
  if (target_ == nullptr || !inner_->isDone()) return;
  // Time beyond the round's end goes into the next one, so the rhythm does not drift: a 1 s round
  // that reached 1.25 passes on 0.25.
  const double over = std::max(0.0, inner_->getElapsed() - inner_->getDuration());
  inner_->stop();
  inner_->startWithTarget(target_);
  // Without this call the step below would be the round's first, which ignores its dt, and the
  // surplus would be lost.
  inner_->step(0.0f);  // the new round's time 0
  if (target_ != nullptr && over > 0.0) inner_->step(static_cast<float>(over));
}

// ---- DelayTime ----

DelayTime* DelayTime::create(float duration) {
  // Needs no update of its own: the duration alone holds the time open in a sequence.
  auto* delay = new (std::nothrow) DelayTime();
  return finish(delay, delay && delay->initWithDuration(duration));
}

DelayTime* DelayTime::clone() const { return create(duration_); }

// ---- MoveBy / MoveTo ----

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
  auto* move = new (std::nothrow) MoveBy();
  if (move) move->delta_ = delta;
  return finish(move, move && move->initWithDuration(duration));
}

MoveBy* MoveBy::clone() const { return create(duration_, delta_); }

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
  previous_ = start_;
}

// Stacks: a position set from outside (a wrap-around, another move) during the move is kept, and the
// move goes on from there.
void MoveBy::update(float t) {
  if (target_ == nullptr) return;
  // The difference is what other code moved since the last update. If this move left x at 10 and x
  // is now 110, start_ shifts by 100.
  start_ = start_ + (target_->getPosition() - previous_);
  previous_ = start_ + delta_ * t;
  target_->setPosition(previous_);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
  auto* move = new (std::nothrow) MoveTo();
  if (move) move->end_ = position;
  return finish(move, move && move->initWithDuration(duration));
}

MoveTo* MoveTo::clone() const { return create(duration_, end_); }

void MoveTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
}

void MoveTo::update(float t) {
  if (target_ == nullptr) return;
  // Works from the fixed start and end, so unlike MoveBy it overwrites a position set by other
  // code in between.
  target_->setPosition(interpolateTo(start_, end_, t));
}

// ---- ScaleTo / ScaleBy ----

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
  auto* scale = new (std::nothrow) ScaleTo();
  if (scale) {
    scale->endX_ = scaleX;
    scale->endY_ = scaleY;
  }
  return finish(scale, scale && scale->initWithDuration(duration));
}

ScaleTo* ScaleTo::clone() const { return create(duration_, endX_, endY_); }

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
  if (target_ == nullptr) return;
  target_->setScaleX(interpolateTo(startX_, endX_, t));
  target_->setScaleY(interpolateTo(startY_, endY_, t));
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
  auto* scale = new (std::nothrow) ScaleBy();
  if (scale) {
    scale->byX_ = scaleX;
    scale->byY_ = scaleY;
  }
  return finish(scale, scale && scale->initWithDuration(duration));
}

ScaleBy* ScaleBy::clone() const { return create(duration_, byX_, byY_); }

void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // The factor becomes an end value at each start, and ScaleTo's update does the rest. From 0.5 a
  // factor of 2 ends at 1, and running it again ends at 2.
  endX_ = startX_ * byX_;
  endY_ = startY_ * byY_;
}

// ---- RotateTo / RotateBy ----

RotateTo* RotateTo::create(float duration, float degrees) {
  auto* rotate = new (std::nothrow) RotateTo();
  if (rotate) rotate->to_ = degrees;
  return finish(rotate, rotate && rotate->initWithDuration(duration));
}

RotateTo* RotateTo::clone() const { return create(duration_, to_); }

void RotateTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
  float diff = to_ - start_;
  // Within half a turn the direct way is already the shortest, and the end is exactly the
  // requested angle.
  if (diff >= -180.0f && diff <= 180.0f) {
    end_ = to_;
    return;
  }
  // Take the short way: the end angle differs from `to_` by whole turns.
  diff = std::fmod(diff, 360.0f);
  // From 350 to 10 the difference of -340 becomes 20, so the node turns on to 370 instead of back
  // through 340 degrees.
  if (diff > 180.0f) diff -= 360.0f;
  if (diff < -180.0f) diff += 360.0f;
  end_ = start_ + diff;
}

void RotateTo::update(float t) {
  if (target_ == nullptr) return;
  target_->setRotation(interpolateTo(start_, end_, t));
}

RotateBy* RotateBy::create(float duration, float degrees) {
  auto* rotate = new (std::nothrow) RotateBy();
  if (rotate) rotate->by_ = degrees;
  return finish(rotate, rotate && rotate->initWithDuration(duration));
}

RotateBy* RotateBy::clone() const { return create(duration_, by_); }

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getRotation();
}

void RotateBy::update(float t) {
  // No short way here: 720 degrees makes two full turns.
  if (target_ != nullptr) target_->setRotation(start_ + by_ * t);
}

// ---- fades and tint ----

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
  auto* fade = new (std::nothrow) FadeTo();
  if (fade) fade->to_ = opacity;
  return finish(fade, fade && fade->initWithDuration(duration));
}

FadeTo* FadeTo::clone() const { return create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getOpacity();
}

void FadeTo::update(float t) {
  if (target_ == nullptr) return;
  target_->setOpacity(t == 1.0f ? to_ : lerpByte(from_, to_, t));
}

FadeIn* FadeIn::create(float duration) {
  auto* fade = new (std::nothrow) FadeIn();
  // Only the end value is set. The fade begins at the node's current opacity, so a node that is
  // already opaque shows no change.
  if (fade) fade->to_ = 255;
  return finish(fade, fade && fade->initWithDuration(duration));
}

FadeIn* FadeIn::clone() const { return create(duration_); }

FadeOut* FadeOut::create(float duration) {
  auto* fade = new (std::nothrow) FadeOut();
  if (fade) fade->to_ = 0;
  return finish(fade, fade && fade->initWithDuration(duration));
}

FadeOut* FadeOut::clone() const { return create(duration_); }

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
  return create(duration, Color3B(red, green, blue));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
  auto* tint = new (std::nothrow) TintTo();
  if (tint) tint->to_ = color;
  return finish(tint, tint && tint->initWithDuration(duration));
}

TintTo* TintTo::clone() const { return create(duration_, to_); }

void TintTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  from_ = target->getColor();
}

void TintTo::update(float t) {
  if (target_ == nullptr) return;
  if (t == 1.0f) {
    target_->setColor(to_);
    return;
  }
  // Each channel is rounded and clamped separately, so an overshooting ease cannot wrap a colour.
  target_->setColor(
      Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)));
}

// ---- jumps ----

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
  auto* jump = new (std::nothrow) JumpBy();
  if (jump) {
    jump->delta_ = delta;
    jump->height_ = height;
    // At least one jump, since with 0 the node would slide without an arc.
    jump->jumps_ = std::max(1, jumps);
  }
  return finish(jump, jump && jump->initWithDuration(duration));
}

JumpBy* JumpBy::clone() const { return create(duration_, delta_, height_, jumps_); }

void JumpBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
}

void JumpBy::update(float t) {
  if (target_ == nullptr) return;
  if (t == 1.0f) {
    target_->setPosition(start_ + delta_);
    return;
  }
  // frac is the progress within the current jump, and 4 * frac * (1 - frac) rises from 0 to 1 at
  // its middle and back. With 2 jumps and height 50, t = 0.25 is the first peak: 50 above the
  // straight path.
  const float frac = std::fmod(t * static_cast<float>(jumps_), 1.0f);
  const float y = height_ * 4.0f * frac * (1.0f - frac) + delta_.y * t;
  target_->setPosition(start_ + Vec2(delta_.x * t, y));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
  auto* jump = new (std::nothrow) JumpTo();
  if (jump) {
    jump->end_ = position;
    jump->height_ = height;
    jump->jumps_ = std::max(1, jumps);
  }
  return finish(jump, jump && jump->initWithDuration(duration));
}

JumpTo* JumpTo::clone() const { return create(duration_, end_, height_, jumps_); }

void JumpTo::startWithTarget(Node* target) {
  JumpBy::startWithTarget(target);
  // Must follow the base start, which sets start_. After that JumpBy's update works unchanged.
  delta_ = end_ - start_;
}

// ---- Bezier ----

namespace {
// Cubic Bezier for one coordinate: a and d are the ends, b and c pull the curve without generally
// lying on it. Points 0, 0, 1, 1 give 0.5 at t = 0.5.
float bezierAt(float a, float b, float c, float d, float t) {
  const float u = 1.0f - t;
  return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
  auto* bezier = new (std::nothrow) BezierBy();
  if (bezier) bezier->config_ = config;
  return finish(bezier, bezier && bezier->initWithDuration(duration));
}

BezierBy* BezierBy::clone() const { return create(duration_, config_); }

void BezierBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  start_ = target->getPosition();
}

void BezierBy::update(float t) {
  if (target_ == nullptr) return;
  if (t == 1.0f) {
    target_->setPosition(start_ + config_.endPosition);
    return;
  }
  // The first point is 0 because the whole curve is an offset from start_.
  const float x =
      bezierAt(0.0f, config_.controlPoint_1.x, config_.controlPoint_2.x, config_.endPosition.x, t);
  const float y =
      bezierAt(0.0f, config_.controlPoint_1.y, config_.controlPoint_2.y, config_.endPosition.y, t);
  target_->setPosition(start_ + Vec2(x, y));
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
  auto* bezier = new (std::nothrow) BezierTo();
  if (bezier) bezier->absolute_ = config;
  return finish(bezier, bezier && bezier->initWithDuration(duration));
}

BezierTo* BezierTo::clone() const { return create(duration_, absolute_); }

void BezierTo::startWithTarget(Node* target) {
  BezierBy::startWithTarget(target);
  // Made relative at each start from absolute_, which stays untouched, so a restart or a clone
  // reaches the same point from a different position.
  config_.controlPoint_1 = absolute_.controlPoint_1 - start_;
  config_.controlPoint_2 = absolute_.controlPoint_2 - start_;
  config_.endPosition = absolute_.endPosition - start_;
}

void BezierTo::update(float t) {
  // Adding the offset back to start_ could round, so the last step sets the requested point
  // itself.
  if (target_ != nullptr && t == 1.0f) {
    target_->setPosition(absolute_.endPosition);
    return;
  }
  BezierBy::update(t);
}

}  // namespace engine
