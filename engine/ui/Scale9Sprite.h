// Scale9Sprite.h - a nine-slice picture: the corners keep their size, the edges and the centre
// stretch to the content size. Headless it keeps the state; the renderer slices the frame.
#pragma once

#include <memory>
#include <string>

#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"

namespace engine::ui {

class Scale9Sprite : public Node {
 public:
  enum class State { NORMAL, GRAY };

  // An empty one: no picture, zero size.
  static Scale9Sprite* create();
  // Null when the file is missing or not a picture.
  static Scale9Sprite* create(const std::string& file);
  static Scale9Sprite* create(const std::string& file, const Rect& capInsets);
  // Null when the frame cache has no such frame.
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name);
  static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets);
  static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame);

  bool init() override;
  bool initWithFile(const std::string& file);
  bool initWithSpriteFrameName(const std::string& name);
  bool initWithSpriteFrame(SpriteFrame* frame);

  // Takes the frame; the content size becomes the frame's size unless a preferred size was set.
  bool setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
  bool setSpriteFrame(const std::string& name);
  bool setTexture(const std::string& file);
  SpriteFrame* getSpriteFrame() const { return frame_.get(); }
  bool hasPicture() const { return frame_ != nullptr; }

  // Zero insets: the middle third of each side stretches.
  void setCapInsets(const Rect& insets) { capInsets_ = insets; }
  Rect getCapInsets() const;
  void setScale9Enabled(bool enabled) { scale9Enabled_ = enabled; }
  bool isScale9Enabled() const { return scale9Enabled_; }
  void setState(State state) { state_ = state; }
  State getState() const { return state_; }

  // The picture's own (untrimmed) size.
  Size getOriginalSize() const;
  void setPreferredSize(const Size& size) { setContentSize(size); }
  Size getPreferredSize() const { return getContentSize(); }
  void setContentSize(const Size& size) override;
  bool hasPreferredSize() const { return preferred_; }

  Scale9Sprite() = default;

 private:
  std::shared_ptr<SpriteFrame> frame_;
  Rect capInsets_;
  bool scale9Enabled_ = true;
  bool preferred_ = false;
  State state_ = State::NORMAL;
};

}  // namespace engine::ui
