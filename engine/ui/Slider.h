// Slider.h - a bar with a progress part and a ball; touching or dragging along the bar sets the
// percentage (0 to 100) and reports it.
#pragma once

#include <functional>
#include <string>

#include "engine/scene/Sprite.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

// Holds the slider's parts, the names they were loaded from and the percentage that places them.
// Both setPercent() and the touch handlers change that percentage, but only touches notify the
// listener. init() must succeed before a loader is called, since the loaders use the sprites
// without checking them. Size and press-state changes arrive through the overridden hooks of the
// widget base.
class Slider : public Widget {
 public:
  enum class EventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
  using ccSliderCallback = std::function<void(Ref*, EventType)>;

  static Slider* create();
  static Slider* create(const std::string& bar, const std::string& ball,
                        TextureResType type = TextureResType::LOCAL);
  bool init() override;

  bool loadBarTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
  bool loadProgressBarTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
  // Returns false only if a non-empty name fails to load; the other balls are still loaded.
  bool loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                            const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);

  // Clamped to 0..100; moves the ball and the progress part; reports nothing.
  void setPercent(int percent);
  int getPercent() const { return percent_; }
  // There is one listener slot, so a second call replaces the first callback.
  void addEventListener(ccSliderCallback callback) { callback_ = std::move(callback); }

  Scale9Sprite* getBarRenderer() const { return bar_; }
  Scale9Sprite* getProgressBarRenderer() const { return progress_; }
  Sprite* getSlidBallNormalRenderer() const { return ball_[0]; }
  // Falls back to zero because the size may be asked for before init() has made the bar.
  Size getVirtualRendererSize() const override { return bar_ ? bar_->getOriginalSize() : Size::ZERO; }

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;

  Slider() = default;

 protected:
  void onSizeChanged() override;
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  Widget* createCloneInstance() override { return Slider::create(); }
  void copySpecialProperties(Widget* model) override;
  int percentAt(const Vec2& worldPoint) const;
  void report(EventType type);
  void showBall(int which);

  Scale9Sprite* bar_ = nullptr;
  Scale9Sprite* progress_ = nullptr;
  // Indexed by state: 0 normal, 1 pressed, 2 disabled; ballLoaded_ and ballNames_ use the same
  // order.
  Sprite* ball_[3] = {nullptr, nullptr, nullptr};
  bool ballLoaded_[3] = {false, false, false};
  std::string barName_, progressName_, ballNames_[3];
  TextureResType type_ = TextureResType::LOCAL;
  int percent_ = 0;
  ccSliderCallback callback_;
};

}  // namespace engine::ui
