// PopupPanel.h - the standard popup panel shared by the panel popups: the panel, its inner panel and its
// close button, placed from the layer's visible area.
#pragma once

#include <functional>

#include "engine/scene/Sprite.h"
#include "ui/BaseLayer.h"

struct PopupPanel {
  static constexpr const char* kBackground = "background";
  static constexpr const char* kBackButton = "backButton";

  static constexpr const char* kPanelFrame = "popup/background.png";
  static constexpr const char* kInnerPanelFrame = "popup/inside_bg3.png";
  static constexpr const char* kCloseFrame = "settings/exit.png";
  // The panel's height on the design screen (900 - 408); the visible origin does not move it.
  static constexpr float kPanelY = 492.0f;
  static constexpr float kInnerWidth = 830.0f;
  static constexpr float kInnerHeight = 331.0f;
  static constexpr float kInnerTopOffset = 227.5f;
  static constexpr float kCloseX = 889.0f;
  static constexpr float kCloseTopOffset = 33.0f;

  // Adds the panel to `layer`; null (logged) when a picture is missing. Positions on the panel are in
  // its own coordinates: W and H are its content size.
  static engine::Sprite* build(BaseLayer* layer);
  // The panel's child `name` (searched under "background"), or null.
  static engine::Node* find(const engine::Node* layer, const char* name);
  // Binds the click handler of the panel's button `name`, when there is one.
  static void onClick(const engine::Node* layer, const char* name, std::function<void(engine::Ref*)> handler);
};
