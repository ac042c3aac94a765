// Sprite.cpp - set-ups from files, textures and frames; everything ends in initWithTexture(t, r, rot).
#include "engine/scene/Sprite.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

// Turns a file, a texture or a sprite frame into the picture state of one node. The factories pass
// an init call to build(), which allocates the sprite, runs that call and hands the outcome to
// initOrNull(). texture_, frame_, rect_, rectRotated_ and unflippedOffset_ describe the same
// picture, so the setters must keep them in step. setTextureRect() is the shared step for
// rectangle, content size and offset, and setSpriteFrame() builds on it.
template <class Init>
Sprite* build(Init init) {
  Sprite* sprite = makeRef<Sprite>();
  if (!sprite) return nullptr;
  return initOrNull(sprite, init(sprite));
}

// A null texture gives a zero rectangle, so initWithTexture(nullptr) makes an empty sprite instead
// of failing.
Rect wholeTexture(const Texture2D* texture) {
  return texture ? Rect(0, 0, texture->getContentWidth(), texture->getContentHeight()) : Rect::ZERO;
}

}  // namespace

Sprite* Sprite::create() {
  return build([](Sprite* s) { return s->init(); });
}
Sprite* Sprite::create(const std::string& file) {
  return build([&](Sprite* s) { return s->initWithFile(file); });
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
  return build([&](Sprite* s) { return s->initWithFile(file, rect); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
  return build([&](Sprite* s) { return s->initWithSpriteFrameName(frameName); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
  return build([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
  return build([&](Sprite* s) { return s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  return build([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

bool Sprite::init() { return initWithTexture(nullptr, Rect::ZERO, false); }

bool Sprite::initWithFile(const std::string& file) {
  // The local pointer is held until initWithTexture() has taken its own share of the texture.
  auto texture = TextureCache::getInstance()->addImage(file);
  if (!texture) return false;
  return initWithTexture(texture.get(), wholeTexture(texture.get()), false);
}

bool Sprite::initWithFile(const std::string& file, const Rect& rect) {
  auto texture = TextureCache::getInstance()->addImage(file);
  if (!texture) return false;
  return initWithTexture(texture.get(), rect, false);
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  if (!frame) {
    log("Sprite: no sprite frame named '%s'", frameName.c_str());
    return false;
  }
  return initWithSpriteFrame(frame);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
  if (!frame) return false;
  if (!initWithTexture(frame->getTexture(), frame->getRect(), frame->isRotated())) return false;
  // Must come after initWithTexture(), which drops frame_, zeroes the offset and sizes the node to
  // the trimmed rectangle; this call puts the frame's own values back.
  setSpriteFrame(frame);
  return true;
}

bool Sprite::initWithTexture(Texture2D* texture) { return initWithTexture(texture, wholeTexture(texture)); }

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
  return initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  // shared_from_this() needs a texture that a shared_ptr already owns.
  texture_ = texture ? texture->shared_from_this() : nullptr;
  frame_.reset();
  setTextureRect(rect, rotated, rect.size);
  updateColor();
  return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
  if (!frame) return;
  frame_ = frame->shared();
  texture_ = frame->getSharedTexture();
  unflippedOffset_ = frame->getOffset();
  // The node takes the untrimmed size: a 40x30 rectangle cut from a 64x64 picture gives a content
  // size of 64x64.
  setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
  // setTextureRect() has just zeroed the offset, so the frame's value has to be set after it.
  unflippedOffset_ = frame->getOffset();
}

void Sprite::setSpriteFrame(const std::string& frameName) {
  SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
  if (!frame) {
    log("Sprite: no sprite frame named '%s'", frameName.c_str());
    return;
  }
  setSpriteFrame(frame);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
  if (!frame) return false;
  if (frame_.get() == frame) return true;
  // Another frame object with the same texture, rectangle and rotation also counts as displayed;
  // offset and original size are not compared.
  return frame->getTexture() == texture_.get() && frame->getRect() == rect_ &&
         frame->isRotated() == rectRotated_;
}

void Sprite::setTexture(Texture2D* texture) {
  texture_ = texture ? texture->shared_from_this() : nullptr;
  // The rectangle, content size and offset stay as they were, so a texture of another size also
  // needs setTextureRect().
  frame_.reset();
}

void Sprite::setTexture(const std::string& file) {
  auto texture = TextureCache::getInstance()->addImage(file);
  if (!texture) return;
  setTexture(texture.get());
  setTextureRect(wholeTexture(texture.get()));
}

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
  rect_ = rect;
  rectRotated_ = rotated;
  // A plain rectangle has no trim; callers with a trimmed frame set the offset afterwards.
  unflippedOffset_ = Vec2::ZERO;
  setContentSize(untrimmedSize);
}

void Sprite::updateDisplayedOpacity(uint8_t parentOpacity) {
  // The base class goes first, so that updateColor() sees the new displayed value.
  Node::updateDisplayedOpacity(parentOpacity);
  updateColor();
}

void Sprite::updateDisplayedColor(const Color3B& parentColor) {
  Node::updateDisplayedColor(parentColor);
  updateColor();
}

}  // namespace engine
