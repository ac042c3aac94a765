// CommonPopup.h - the confirmation and message popup: one text, an OK and an exit button with the
// caller's callbacks, and a close button hidden until asked for.
#pragma once

#include <functional>
#include <string>

#include "ui/BaseLayer.h"
#include "ui/PopupPanel.h"

class CommonPopup : public BaseLayer {
 public:
  static constexpr const char* kBackground = PopupPanel::kBackground;
  static constexpr const char* kBackButton = PopupPanel::kBackButton;
  static constexpr const char* kOkButton = "okButton";
  static constexpr const char* kExitButton = "exitButton";
  static constexpr const char* kContentLabel = "contentLabel";
  static constexpr uint8_t kOpacity = 191;

  static constexpr const char* kRichFont = "fonts/UVNNhanNang.ttf";
  static constexpr const char* kBitmapFont = "fonts/common_popup_font-export.fnt";
  static constexpr const char* kButtonFont = "fonts/tahomabd.ttf";
  static constexpr float kButtonFontSize = 30.0f;
  static constexpr const char* kOkFrame = "popup/ok_button2.png";
  static constexpr const char* kExitFrame = "popup/exit_button.png";
  static constexpr float kOkX = 599.0f;
  static constexpr float kExitX = 327.0f;
  static constexpr float kButtonTopOffset = 320.0f;
  static constexpr float kTextTopOffset = 190.0f;
  // The rich text's ink: dark on the panel's light inner box (the markup itself sets no colour).
  static constexpr engine::Color3B kTextColour{90, 45, 12};

  // `localise`: `text` is a text key. `richText`: shown as rich text, else as upper-case bitmap text.
  static CommonPopup* createLayer(const std::string& text, bool richText, bool localise);

  void setOKButtonCallBack(std::function<void()> callback) { okCallback = std::move(callback); }
  void setExitButtonCallBack(std::function<void()> callback) { exitCallback = std::move(callback); }
  void setExitButtonVisible(bool visible);
  void setBackButtonVisible(bool visible);

  virtual bool init(const std::string& text, bool richText, bool localise);
  // Only the callback: no sound, and the popup stays unless the callback closes it.
  virtual void onOKButtonPressed(engine::Ref* sender);
  // Click sound, then removal.
  virtual void onBackButtonPressed(engine::Ref* sender);
  // Click sound, the exit callback, then removal.
  void onExitButtonPressed(engine::Ref* sender) override;

  CommonPopup() = default;

 private:
  using BaseLayer::init;
  // Nodes only, placed on the standard panel.
  bool build(const std::string& shown, bool richText);
  // The buttons' handlers.
  void wire();
  void removeIfAttached();

  std::function<void()> okCallback;
  std::function<void()> exitCallback;
};
