// SpriteFrame.h - one picture of a sprite sheet: its texture, its rectangle in it (in points),
// whether it is stored rotated, and the trim offset and untrimmed size.
#pragma once

#include <memory>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/render/Texture2D.h"

namespace engine {

class SpriteFrame : public std::enable_shared_from_this<SpriteFrame> {
 public:
  // originalSize zero: the rectangle's size.
  static std::shared_ptr<SpriteFrame> create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                             bool rotated = false, const Vec2& offset = Vec2::ZERO,
                                             const Size& originalSize = Size::ZERO);

  Texture2D* getTexture() const { return texture_.get(); }
  const std::shared_ptr<Texture2D>& getSharedTexture() const { return texture_; }
  const Rect& getRect() const { return rect_; }
  bool isRotated() const { return rotated_; }
  const Vec2& getOffset() const { return offset_; }
  const Size& getOriginalSize() const { return originalSize_; }
  // The name it has in the frame cache ("" when made by hand).
  const std::string& getName() const { return name_; }
  void setName(const std::string& name) { name_ = name; }

  std::shared_ptr<SpriteFrame> clone() const;
  // A frame always lives in a shared_ptr; this is the owning handle of a raw pointer.
  std::shared_ptr<SpriteFrame> shared() { return shared_from_this(); }

 private:
  std::shared_ptr<Texture2D> texture_;
  Rect rect_;
  bool rotated_ = false;
  Vec2 offset_;
  Size originalSize_;
  std::string name_;
};

}  // namespace engine
