// Animation.cpp - frame animations. Animate picks the frame from the elapsed time in double
// precision, so an endless animation keeps its pace however long it runs.
#include "engine/scene/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// Plays lists of sprite frames on sprites and keeps such lists by name. An Animation holds shared
// frames, a delay and a loop count; the cache retains the ones added to it until they are removed,
// replaced or the cache is destroyed. Animate turns time into a frame index: startWithTarget
// remembers the sprite's own frame, step marks that the action is driven directly, and update
// picks the frame and touches the sprite only when the index changes. The remembered frame returns
// at the end or on stop, if the animation asks for that.
AnimationCache* g_cache = nullptr;

}  // namespace

Animation* Animation::create() {
  Animation* animation = makeRef<Animation>();
  return initOrNull(animation, animation != nullptr);
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
  Animation* animation = create();
  if (!animation) return nullptr;
  for (SpriteFrame* frame : frames) animation->addSpriteFrame(frame);
  animation->delay_ = delayPerUnit;
  animation->loops_ = loops;
  return animation;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
  if (frame) frames_.push_back(frame->shared());
}

void Animation::addSpriteFrameWithName(const std::string& frameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  if (!frame) {
    log("Animation: no sprite frame named '%s', skipped", frameName.c_str());
    return;
  }
  addSpriteFrame(frame);
}

// The copy has its own list but shares the frame objects, so adding a frame to one leaves the
// other as it was, while a change to a frame itself shows in both.
Animation* Animation::clone() const {
  Animation* copy = create();
  if (!copy) return nullptr;
  copy->frames_ = frames_;
  copy->delay_ = delay_;
  copy->loops_ = loops_;
  copy->restore_ = restore_;
  return copy;
}

AnimationCache* AnimationCache::getInstance() {
  if (!g_cache) g_cache = new AnimationCache();
  return g_cache;
}

// The next getInstance call starts a new, empty cache; pointers from the old one stay valid only
// while someone else retains the animation.
void AnimationCache::destroyInstance() {
  delete g_cache;
  g_cache = nullptr;
}

AnimationCache::~AnimationCache() {
  for (auto& [name, animation] : animations_) animation->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
  if (!animation) return;
  // Retained before the old entry goes: adding the same animation again under its own name would
  // otherwise drop what may be its last reference.
  animation->retain();
  removeAnimation(name);
  animations_[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
  auto found = animations_.find(name);
  return found == animations_.end() ? nullptr : found->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
  auto found = animations_.find(name);
  if (found == animations_.end()) return;
  found->second->release();
  animations_.erase(found);
}

std::vector<std::shared_ptr<SpriteFrame>> AnimationCache::framesShownWith(const SpriteFrame& frame) const {
  // Two frame objects count as the same picture when texture, rectangle and rotation agree, so
  // separately created frames match too.
  auto same = [&frame](const SpriteFrame& other) {
    return &other == &frame || (other.getTexture() == frame.getTexture() && other.getRect() == frame.getRect() &&
                                other.isRotated() == frame.isRotated());
  };
  std::vector<std::shared_ptr<SpriteFrame>> shown;
  for (const auto& [name, animation] : animations_) {
    const auto& frames = animation->getFrames();
    if (std::none_of(frames.begin(), frames.end(), [&](const auto& f) { return f && same(*f); })) continue;
    for (const auto& f : frames)
      if (f && std::find(shown.begin(), shown.end(), f) == shown.end()) shown.push_back(f);
  }
  return shown;
}

Animate* Animate::create(Animation* animation) {
  if (!animation) return nullptr;
  Animate* animate = makeRef<Animate>();
  if (!animate) return nullptr;
  animate->animation_ = animation;
  // Zero loops play as one pass. Three frames of 0.5 s with two loops last 1.5 * 2 = 3 s.
  const double loops = animation->getLoops() == 0 ? 1.0 : static_cast<double>(animation->getLoops());
  return initOrNull(animate, animate->initWithDuration(static_cast<float>(animation->getDuration() * loops)));
}

Animate* Animate::clone() const { return create(animation_.get()); }

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // No index equals -1, so the first update after a start always sets a frame, even when the
  // action is reused.
  current_ = -1;
  auto* sprite = dynamic_cast<Sprite*>(target);
  original_ = sprite && sprite->getSpriteFrame() ? sprite->getSpriteFrame()->shared() : nullptr;
}

void Animate::step(float dt) {
  stepping_ = true;
  ActionInterval::step(dt);
  stepping_ = false;
}

bool Animate::isDone() const {
  // The duration of an endless animation is a finite, merely huge number, so the end has to be
  // refused here.
  if (animation_ && animation_->getLoops() == Animation::LOOP_FOREVER) return false;
  return ActionInterval::isDone();
}

void Animate::update(float t) {
  auto* sprite = dynamic_cast<Sprite*>(target_);
  const auto& frames = animation_->getFrames();
  if (!sprite || frames.empty()) return;
  const double pass = animation_->getDuration();
  const bool forever = animation_->getLoops() == Animation::LOOP_FOREVER;
  // Directly stepped: the exact elapsed time; inside a composite: the fraction it hands down.
  const double time = stepping_ ? elapsed_ : static_cast<double>(t) * duration_;
  size_t index;
  if (!forever && t >= 1.0f) {
    // At the end the time is a whole number of passes, whose remainder would be 0 and show the
    // first frame again; the last one is chosen outright.
    index = frames.size() - 1;
  } else if (pass <= 0) {
    index = 0;
  } else {
    const double within = std::fmod(time, pass);
    // Four frames of 0.25 s make a pass of 1 s: at 2.6 s the remainder is 0.6, and 0.6 / 0.25 =
    // 2.4 gives index 2. The cap keeps a quotient rounded up to the frame count inside the list.
    index = std::min(frames.size() - 1, static_cast<size_t>(within / animation_->getDelayPerUnit()));
  }
  if (static_cast<int>(index) != current_) {
    current_ = static_cast<int>(index);
    sprite->setSpriteFrame(frames[index].get());
  }
  if (!forever && t >= 1.0f && animation_->getRestoreOriginalFrame() && original_) {
    sprite->setSpriteFrame(original_.get());
  }
}

// An endless animation never reaches the restore in update, so this is where its sprite gets the
// original frame back.
void Animate::stop() {
  auto* sprite = dynamic_cast<Sprite*>(target_);
  if (sprite && animation_ && animation_->getRestoreOriginalFrame() && original_)
    sprite->setSpriteFrame(original_.get());
  ActionInterval::stop();
}

}  // namespace engine
