// WaittingLayer.h - the modal please-wait overlay: a dimmed screen, a spinning loader and a jumping
// loading text. Its creator names it, adds it and removes it.
#pragma once

#include "ui/BaseLayer.h"

class WaittingLayer : public BaseLayer {
 public:
  static constexpr const char* kSpinner = "cirlceLoadingBg";
  static constexpr const char* kLoadingText = "loadingText";
  static constexpr const char* kSpinnerFrame = "circle_loading_bar_01.png";
  static constexpr const char* kSpinnerAnimation = "CircleLoadingBar";
  static constexpr const char* kFont = "fonts/UVNNhanNang.ttf";
  static constexpr float kFontSize = 22.0f;
  static constexpr float kTurnSeconds = 2.0f;
  static constexpr uint8_t kOpacity = 178;

  static WaittingLayer* createLayer();
  bool init() override;

  WaittingLayer() = default;
};
