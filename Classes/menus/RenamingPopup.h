// RenamingPopup.h - the popup where the player types a new display name; it checks and saves the name.
#pragma once

#include "engine/ui/EditBox.h"
#include "ui/BaseLayer.h"

class VOQButton;

class RenamingPopup : public BaseLayer, public engine::ui::EditBoxDelegate {
 public:
  static constexpr const char* kBackground = "background";
  static constexpr const char* kBackButton = "backButton";
  static constexpr const char* kEditBox = "nameEditBox";
  static constexpr const char* kOkButton = "okButton";
  static constexpr const char* kSuccessToast = "renameSuccessNotification";
  static constexpr const char* kPanelFrame = "popup/background.png";
  static constexpr const char* kExitFrame = "settings/exit.png";
  static constexpr const char* kEditFrame = "white_9path.png";
  static constexpr const char* kOkFrame = "profile/button.png";
  // The OK caption is this fixed text in every language.
  static constexpr const char* kOkCaption = "Đổi Tên";
  static constexpr float kPanelScale = 0.7801724f;
  static constexpr float kCounterScale = 1.281768f;
  static constexpr float kPanelY = 492.0f;
  static constexpr float kRefusedSeconds = 2.0f;
  static constexpr int kToastZOrder = 100;
  static constexpr int kSuccessToastZOrder = 1000;
  static constexpr int kProfileZOrder = 100;
  static constexpr int kFirstRunZOrder = 11;
  static constexpr uint8_t kOpacity = 127;

  static RenamingPopup* createLayer();
  static RenamingPopup* create() { return createLayer(); }

  // The first run hides the exit button, so a name must be chosen.
  void setExitButtonVisible(bool visible);
  // Click sound, then the popup removes itself; nothing is saved.
  void onExitButtonPressed(engine::Ref* sender) override;

  // The banner ad is hidden while the name is typed and shown again at the bottom when editing ends.
  void editBoxEditingDidBegin(engine::ui::EditBox* editBox) override;
  void editBoxEditingDidEnd(engine::ui::EditBox* editBox) override;
  void editBoxEditingDidEndWithAction(engine::ui::EditBox* editBox,
                                      engine::ui::EditBoxDelegate::EditBoxEndAction action) override;
  void editBoxTextChanged(engine::ui::EditBox* editBox, const std::string& text) override;
  void editBoxReturn(engine::ui::EditBox* editBox) override;

  RenamingPopup() = default;

 protected:
  virtual bool setUp();

 private:
  bool build();
  void onOkButtonPressed();
  void refuse(const char* textKey);

  engine::ui::EditBox* editBox = nullptr;  // owned by the scene graph
  VOQButton* okButton = nullptr;           // owned by the scene graph
};
