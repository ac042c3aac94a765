// ToastLayer.h - a one-line message on a red or green strip that slides in at one of seven places,
// stays 2 s and slides out, letting touches through. It stays, invisible, until the next toast made
// with the same reference node replaces it.
#pragma once

#include <string>

#include "ui/BaseLayer.h"

class ToastLayer : public BaseLayer {
 public:
  enum E_TOAST_COLOR_TYPE { TOAST_RED = 0, TOAST_GREEN = 1 };
  enum E_TOAST_POSITION {
    TOAST_CENTER = 0,
    TOAST_TOP_LEFT = 1,
    TOAST_TOP_RIGHT = 2,
    TOAST_TOP_CENTER = 3,
    TOAST_BOTTOM_LEFT = 4,
    TOAST_BOTTOM_RIGHT = 5,
    TOAST_BOTTOM_CENTER = 6,
  };

  static constexpr const char* kName = "toastLayer";
  static constexpr const char* kStrip = "background";
  static constexpr const char* kRedFrame = "red_9path.png";
  static constexpr const char* kGreenFrame = "green_9path.png";
  static constexpr const char* kFont = "fonts/UVNNhanNang.ttf";
  static constexpr float kFontSize = 20.0f;
  static constexpr float kMinStripWidth = 520.0f;
  static constexpr float kStripWidthFactor = 1.2f;
  static constexpr float kSlideSeconds = 0.5f;
  static constexpr float kHoldSeconds = 2.0f;

  // Removes `referenceNode`'s earlier toast (when given); the caller adds this one. Its animation runs.
  static ToastLayer* createToastLayer(engine::Node* referenceNode, const std::string& text,
                                      E_TOAST_COLOR_TYPE colour, E_TOAST_POSITION position);

  struct Places {
    engine::Vec2 start;
    engine::Vec2 target;
  };
  // Where a strip of `strip` size starts and stops for `position` on the visible area.
  static Places placesFor(int position, const engine::Vec2& origin, const engine::Size& visible,
                          const engine::Size& strip);

  virtual bool init(engine::Node* referenceNode, const std::string& text, E_TOAST_COLOR_TYPE colour,
                    E_TOAST_POSITION position);
  // Removal without sound; no button of the toast is bound to it.
  void onExitButtonPressed(engine::Ref* sender) override;

  ToastLayer() = default;

 private:
  using BaseLayer::init;
};
