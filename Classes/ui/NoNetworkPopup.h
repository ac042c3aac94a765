// NoNetworkPopup.h - the no-network popup every network-checking scene keeps hidden as a child.
#pragma once

#include "ui/BaseLayer.h"
#include "ui/PopupPanel.h"

class NoNetworkPopup : public BaseLayer {
 public:
  static constexpr const char* kBackground = PopupPanel::kBackground;
  static constexpr const char* kBackButton = PopupPanel::kBackButton;
  static constexpr const char* kPicture = "noNetworkPicture";
  static constexpr const char* kMessage = "noNetworkText";
  static constexpr const char* kPictureFrame = "nonetwork.png";
  static constexpr const char* kFont = "fonts/UVNNhanNang.ttf";
  static constexpr float kFontSize = 30.0f;
  static constexpr float kPictureTopOffset = 164.0f;
  static constexpr float kTextTopOffset = 293.5f;
  static constexpr uint8_t kOpacity = 127;

  static NoNetworkPopup* createLayer();
  bool init() override;

  // Shows or hides the panel's close button.
  void setExitButtonVisible(bool visible);
  // Click sound, then removal.
  void onExitButtonPressed(engine::Ref* sender) override;

  NoNetworkPopup() = default;

 private:
  // Nodes only: the standard panel, the picture and the message.
  bool build();
};
