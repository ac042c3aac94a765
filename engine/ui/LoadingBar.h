// LoadingBar.h - a bar picture shown up to a percentage of its width, from the left or the right.
#pragma once

#include <string>

#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class LoadingBar : public Widget {
 public:
  enum class Direction { LEFT, RIGHT };

  static LoadingBar* create();
  static LoadingBar* create(const std::string& name, TextureResType type = TextureResType::LOCAL,
                            float percent = 0);
  bool init() override;

  bool loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
  // Clamped to 0..100.
  void setPercent(float percent);
  float getPercent() const { return percent_; }
  void setDirection(Direction direction);
  Direction getDirection() const { return direction_; }
  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return scale9_; }
  Scale9Sprite* getRenderer() const { return bar_; }
  // The part of the picture shown: its width in points.
  float getShownWidth() const;
  Size getVirtualRendererSize() const override { return bar_ ? bar_->getOriginalSize() : Size::ZERO; }

  LoadingBar() = default;

 protected:
  void onSizeChanged() override;
  Widget* createCloneInstance() override { return LoadingBar::create(); }
  void copySpecialProperties(Widget* model) override;

  Scale9Sprite* bar_ = nullptr;
  std::string name_;
  TextureResType type_ = TextureResType::LOCAL;
  float percent_ = 100;
  Direction direction_ = Direction::LEFT;
  bool scale9_ = false;
};

}  // namespace engine::ui
