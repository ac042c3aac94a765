// Animation.h - frame animations: an Animation is a list of sprite frames with a delay per frame and
// a loop count; the AnimationCache keeps them by name; Animate plays one on a sprite.
#pragma once

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class Animation : public Ref {
 public:
  // Loop count that never ends (the largest unsigned value, what -1 converts to).
  static constexpr unsigned LOOP_FOREVER = UINT_MAX;

  static Animation* create();
  // Null entries are skipped, so a list built from lookups that missed still makes an animation.
  static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0.0f,
                                           unsigned loops = 1);

  void addSpriteFrame(SpriteFrame* frame);
  // Skips (and logs) a name the frame cache does not know.
  void addSpriteFrameWithName(const std::string& frameName);
  const std::vector<std::shared_ptr<SpriteFrame>>& getFrames() const { return frames_; }

  void setDelayPerUnit(float delay) { delay_ = delay; }
  float getDelayPerUnit() const { return delay_; }
  void setLoops(unsigned loops) { loops_ = loops; }
  unsigned getLoops() const { return loops_; }
  void setRestoreOriginalFrame(bool restore) { restore_ = restore; }
  bool getRestoreOriginalFrame() const { return restore_; }
  // One pass through the frames.
  float getDuration() const { return delay_ * static_cast<float>(frames_.size()); }

  Animation* clone() const;

  Animation() = default;  // use the factories

 protected:
  std::vector<std::shared_ptr<SpriteFrame>> frames_;
  float delay_ = 0.0f;
  unsigned loops_ = 1;
  bool restore_ = false;
};

class AnimationCache {
 public:
  static AnimationCache* getInstance();
  static void destroyInstance();
  // Retains the animation; a second one under the same name replaces the first.
  void addAnimation(Animation* animation, const std::string& name);
  Animation* getAnimation(const std::string& name) const;
  void removeAnimation(const std::string& name);
  // The frames of every animation showing `frame` (the same picture of the same sheet), `frame`
  // among them: what a sprite showing it may show next.
  std::vector<std::shared_ptr<SpriteFrame>> framesShownWith(const SpriteFrame& frame) const;
  ~AnimationCache();

 private:
  AnimationCache() = default;
  std::map<std::string, Animation*> animations_;
};

// Shows the animation's frames on a sprite, loops times over (LOOP_FOREVER: until stopped).
class Animate : public ActionInterval {
 public:
  static Animate* create(Animation* animation);
  Animate* clone() const override;
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  void update(float t) override;
  void stop() override;
  bool isDone() const override;
  Animation* getAnimation() const { return animation_.get(); }
  // Index of the frame shown last (-1 before the first).
  int getCurrentFrameIndex() const { return current_; }

  Animate() = default;  // use create

 protected:
  RefPtr<Animation> animation_;
  std::shared_ptr<SpriteFrame> original_;
  int current_ = -1;
  bool stepping_ = false;
};

}  // namespace engine
