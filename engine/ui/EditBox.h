// EditBox.h - a single-line text field with a placeholder, a length limit, an input mode and a
// delegate. A release inside opens the keyboard; the host (or a test) types through insertText,
// deleteBackward and sendReturn, and closeKeyboard ends the editing. While editing, the typed text is
// the platform's own field: drawn over the whole scene at full opacity, whatever the box's opacity
// and whatever the game lays over the box.
#pragma once

#include <string>

#include "engine/scene/Label.h"
#include "engine/ui/Scale9Sprite.h"
#include "engine/ui/Widget.h"

namespace engine::ui {

class EditBox;

class EditBoxDelegate {
 public:
  enum class EditBoxEndAction { UNKNOWN, TAB_TO_NEXT, TAB_TO_PREVIOUS, RETURN };
  virtual ~EditBoxDelegate() = default;
  virtual void editBoxEditingDidBegin(EditBox* editBox) { (void)editBox; }
  // Editing ended, however it ended; called before editBoxEditingDidEndWithAction.
  virtual void editBoxEditingDidEnd(EditBox* editBox) { (void)editBox; }
  virtual void editBoxEditingDidEndWithAction(EditBox* editBox, EditBoxEndAction action) {
    (void)editBox;
    (void)action;
  }
  virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {
    (void)editBox;
    (void)text;
  }
  virtual void editBoxReturn(EditBox* editBox) = 0;
};

class EditBox : public Widget {
 public:
  enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
  enum class InputFlag {
    PASSWORD,
    SENSITIVE,
    INITIAL_CAPS_WORD,
    INITIAL_CAPS_SENTENCE,
    INITIAL_CAPS_ALL_CHARACTERS,
    LOWERCASE_ALL_CHARACTERS
  };
  enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO, NEXT };

  // Null when the background picture cannot be found (an empty name: no background).
  static EditBox* create(const Size& size, const std::string& background,
                         TextureResType type = TextureResType::LOCAL);
  static EditBox* create(const Size& size, Scale9Sprite* background);
  bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background);

  // Cut to the maximum length; newlines are dropped (one line only).
  void setText(const std::string& text);
  const std::string& getText() const { return text_; }
  void setPlaceHolder(const std::string& text);
  const std::string& getPlaceHolder() const { return placeholder_; }
  void setFontName(const std::string& name);
  void setFontSize(float size);
  void setFontColor(const Color3B& color);
  void setPlaceholderFontName(const std::string& name);
  void setPlaceholderFontSize(float size);
  void setPlaceholderFontColor(const Color3B& color);
  // Where the text and the placeholder stand across the box (at its left by default).
  void setTextHorizontalAlignment(TextHAlignment alignment);
  TextHAlignment getTextHorizontalAlignment() const { return hAlignment_; }
  // In letters; 0 or less: no limit.
  void setMaxLength(int length);
  int getMaxLength() const { return maxLength_; }
  void setInputMode(InputMode mode) { inputMode_ = mode; }
  InputMode getInputMode() const { return inputMode_; }
  void setInputFlag(InputFlag flag);
  InputFlag getInputFlag() const { return inputFlag_; }
  void setReturnType(KeyboardReturnType type) { returnType_ = type; }
  KeyboardReturnType getReturnType() const { return returnType_; }
  void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
  EditBoxDelegate* getDelegate() const { return delegate_; }

  // The keyboard, as the host drives it.
  void openKeyboard();
  void closeKeyboard();
  bool isEditing() const { return editing_; }
  // The one box being edited (a newly opened one ends the previous), where typed text goes; or null.
  static EditBox* getEditingBox();
  void insertText(const std::string& text);
  void deleteBackward();
  void sendReturn();

  // The global z-order of the text while editing: above every node of the scene.
  static constexpr float kEditingFieldZ = 1.0e6f;

  Label* getTextLabel() const { return textLabel_; }
  Label* getPlaceholderLabel() const { return placeholderLabel_; }

  EditBox() = default;
  ~EditBox() override;

 protected:
  void releaseUpEvent() override;
  void onSizeChanged() override;
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void showEditingField(bool shown);
  void refreshLabels();
  void placeLabels();
  std::string clean(const std::string& text) const;
  void endEditing(EditBoxDelegate::EditBoxEndAction action);

  Scale9Sprite* background_ = nullptr;
  Label* textLabel_ = nullptr;
  Label* placeholderLabel_ = nullptr;
  std::string text_, placeholder_;
  std::string fontName_, placeholderFontName_;
  float fontSize_ = 20, placeholderFontSize_ = 20;
  int maxLength_ = -1;
  TextHAlignment hAlignment_ = TextHAlignment::LEFT;
  InputMode inputMode_ = InputMode::SINGLE_LINE;
  InputFlag inputFlag_ = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
  KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
  EditBoxDelegate* delegate_ = nullptr;
  bool editing_ = false;
};

}  // namespace engine::ui
