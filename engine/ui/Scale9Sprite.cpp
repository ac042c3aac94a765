// Scale9Sprite.cpp - frames from the cache or from files; sizes as the nine-slice layout needs them.
#include "engine/ui/Scale9Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine::ui {
namespace {

// Holds a sprite frame together with the insets and size used for slicing it. The factories go
// through build(), which runs one init function on a new object and hands its result to
// initOrNull(). Files and frame names both end in setSpriteFrame() with a frame pointer, the one
// place where the frame is stored. The content size follows the picture until setContentSize() is
// called, and from then on the chosen size stays.
template <class Init>
Scale9Sprite* build(Init init) {
  Scale9Sprite* sprite = makeRef<Scale9Sprite>();
  if (!sprite) return nullptr;
  return initOrNull(sprite, init(sprite));
}

}  // namespace

Scale9Sprite* Scale9Sprite::create() {
  return build([](Scale9Sprite* s) { return s->init(); });
}
Scale9Sprite* Scale9Sprite::create(const std::string& file) {
  return build([&](Scale9Sprite* s) { return s->initWithFile(file); });
}
Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& capInsets) {
  return build([&](Scale9Sprite* s) {
    if (!s->initWithFile(file)) return false;
    // Has to follow loading, because setSpriteFrame() resets the insets to its default of zero.
    s->setCapInsets(capInsets);
    return true;
  });
}
Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name) {
  return build([&](Scale9Sprite* s) { return s->initWithSpriteFrameName(name); });
}
Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
  return build([&](Scale9Sprite* s) {
    if (!s->initWithSpriteFrameName(name)) return false;
    s->setCapInsets(capInsets);
    return true;
  });
}
Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  return build([&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame); });
}

bool Scale9Sprite::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  return true;
}

bool Scale9Sprite::initWithFile(const std::string& file) { return init() && setTexture(file); }

bool Scale9Sprite::initWithSpriteFrameName(const std::string& name) {
  if (!init()) return false;
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (!frame) {
    log("Scale9Sprite: no sprite frame named '%s'", name.c_str());
    return false;
  }
  return setSpriteFrame(frame);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame) { return init() && setSpriteFrame(frame); }

// A null frame changes nothing. Otherwise the insets are replaced along with the frame, so earlier
// custom insets are lost unless passed again.
bool Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
  if (!frame) return false;
  frame_ = frame->shared();
  capInsets_ = capInsets;
  // Calls the Node version on purpose: this class's own override would mark the picture's size as
  // a preferred one, and later pictures would no longer resize the sprite.
  if (!preferred_) Node::setContentSize(frame->getOriginalSize());
  return true;
}

bool Scale9Sprite::setSpriteFrame(const std::string& name) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
  if (!frame) {
    log("Scale9Sprite: no sprite frame named '%s'", name.c_str());
    return false;
  }
  return setSpriteFrame(frame);
}

bool Scale9Sprite::setTexture(const std::string& file) {
  auto texture = TextureCache::getInstance()->addImage(file);
  if (!texture) return false;
  // Wraps the whole texture in a frame. The local pointer ends with this call, but
  // setSpriteFrame() keeps its own shared reference.
  auto frame =
      SpriteFrame::create(texture, Rect(0, 0, texture->getContentWidth(), texture->getContentHeight()));
  return setSpriteFrame(frame.get());
}

Rect Scale9Sprite::getCapInsets() const {
  // One non-zero side is enough for the stored insets to count as custom. Otherwise a 90 by 60
  // picture gives x 30, y 20, width 30, height 20.
  if (capInsets_.size.width > 0 || capInsets_.size.height > 0 || !frame_) return capInsets_;
  const Size original = frame_->getOriginalSize();
  return Rect(original.width / 3, original.height / 3, original.width / 3, original.height / 3);
}

Size Scale9Sprite::getOriginalSize() const { return frame_ ? frame_->getOriginalSize() : Size::ZERO; }

void Scale9Sprite::setContentSize(const Size& size) {
  preferred_ = true;
  Node::setContentSize(size);
}

}  // namespace engine::ui
