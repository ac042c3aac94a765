// SpriteFrame.cpp - frames are plain values behind a shared handle.
#include "engine/render/SpriteFrame.h"

namespace engine {

// Makes frames in one place: create() refuses a null texture, and clone() goes through it, sharing
// the texture and adding the name.
std::shared_ptr<SpriteFrame> SpriteFrame::create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                                 bool rotated, const Vec2& offset, const Size& originalSize) {
  if (!texture) return nullptr;
  auto frame = std::make_shared<SpriteFrame>();
  frame->texture_ = std::move(texture);
  frame->rect_ = rect;
  frame->rotated_ = rotated;
  frame->offset_ = offset;
  // Both sides must be positive: 40 x 0 given for a 32 x 16 rectangle becomes 32 x 16.
  frame->originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
  return frame;
}

std::shared_ptr<SpriteFrame> SpriteFrame::clone() const {
  auto copy = create(texture_, rect_, rotated_, offset_, originalSize_);
  if (copy) copy->name_ = name_;
  return copy;
}

}  // namespace engine
