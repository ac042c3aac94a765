// Sprite.h - a node showing a rectangle of a texture: from a file, a texture or a sprite frame.
#pragma once

#include <memory>
#include <string>

#include "engine/render/BlendFunc.h"
#include "engine/render/GLProgram.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"

namespace engine {

class Sprite : public Node {
 public:
  // An empty sprite (no texture, zero size).
  static Sprite* create();
  // Null when the file is missing or not a picture.
  static Sprite* create(const std::string& file);
  static Sprite* create(const std::string& file, const Rect& rect);
  // Null when the frame cache has no such frame.
  static Sprite* createWithSpriteFrameName(const std::string& frameName);
  static Sprite* createWithSpriteFrame(SpriteFrame* frame);
  static Sprite* createWithTexture(Texture2D* texture);
  static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

  bool init() override;
  virtual bool initWithFile(const std::string& file);
  virtual bool initWithFile(const std::string& file, const Rect& rect);
  virtual bool initWithSpriteFrameName(const std::string& frameName);
  virtual bool initWithSpriteFrame(SpriteFrame* frame);
  // The three texture set-ups; the first two end in the third.
  virtual bool initWithTexture(Texture2D* texture);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
  virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);

  // Shows the frame's texture rectangle; the content size becomes its untrimmed size.
  virtual void setSpriteFrame(SpriteFrame* frame);
  // Unknown names change nothing (and log a line).
  void setSpriteFrame(const std::string& frameName);
  // The frame shown now (null for a sprite made from a plain texture without one).
  SpriteFrame* getSpriteFrame() const { return frame_.get(); }
  bool isFrameDisplayed(SpriteFrame* frame) const;

  virtual void setTexture(Texture2D* texture);
  void setTexture(const std::string& file);
  Texture2D* getTexture() const { return texture_.get(); }
  const std::shared_ptr<Texture2D>& getSharedTexture() const { return texture_; }

  virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
  void setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }
  const Rect& getTextureRect() const { return rect_; }
  bool isTextureRectRotated() const { return rectRotated_; }
  // Centre offset of a trimmed frame inside its untrimmed size.
  const Vec2& getOffsetPosition() const { return unflippedOffset_; }

  void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
  const BlendFunc& getBlendFunc() const { return blend_; }

  void setGLProgramState(std::shared_ptr<GLProgramState> state) { programState_ = std::move(state); }
  GLProgramState* getGLProgramState() const { return programState_.get(); }
  const std::shared_ptr<GLProgramState>& getSharedGLProgramState() const { return programState_; }

  // Colour and opacity changes end in updateColor().
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const Color3B& parentColor) override;

 public:
  Sprite() = default;  // use the factories; public so they can allocate it

 protected:
  // Runs whenever the displayed colour or opacity changes; subclasses update their shader values.
  virtual void updateColor() {}

  std::shared_ptr<Texture2D> texture_;
  std::shared_ptr<SpriteFrame> frame_;
  Rect rect_;
  bool rectRotated_ = false;
  Vec2 unflippedOffset_;
  BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
  std::shared_ptr<GLProgramState> programState_;
};

}  // namespace engine
