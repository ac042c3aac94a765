// EditBox.cpp - the single-line field and its delegate calls.
#include "engine/ui/EditBox.h"

#include "engine/platform/FileUtils.h"
#include "engine/text/Utf8.h"

namespace engine::ui {
namespace {

// Runs a one-line text field: a background, a text label and a placeholder label, of which the
// text or the placeholder shows. Changes to the text pass through setText, which cleans them,
// stores them and refreshes the labels. Editing is a state opened by a release or by openKeyboard
// and ended through endEditing; typing calls do nothing outside it. A file-wide pointer names the
// box being edited, and the delegate hears of the start, the changes and the end.
void applyFont(Label* label, const std::string& name, float size) {
  if (!name.empty() && FileUtils::getInstance()->isFileExist(name)) {
    label->setTTFConfig(TTFConfig(name, size));
  } else {
    label->setSystemFontName(name);
    label->setSystemFontSize(size);
  }
}

}  // namespace

EditBox* EditBox::create(const Size& size, const std::string& background, TextureResType type) {
  Scale9Sprite* sprite = nullptr;
  if (background.empty()) {
    sprite = Scale9Sprite::create();
  } else {
    sprite = type == TextureResType::PLIST ? Scale9Sprite::createWithSpriteFrameName(background)
                                           : Scale9Sprite::create(background);
    // A named picture that is missing fails the whole call, while an empty name goes on with a
    // blank sprite.
    if (!sprite) return nullptr;
  }
  return create(size, sprite);
}

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
  EditBox* box = makeRef<EditBox>();
  if (!box) return nullptr;
  return initOrNull(box, box->initWithSizeAndBackgroundSprite(size, background));
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* background) {
  if (!Widget::init()) return false;
  background_ = background ? background : Scale9Sprite::create();
  textLabel_ = Label::createWithSystemFont("", "", fontSize_, Size::ZERO, TextHAlignment::LEFT,
                                           TextVAlignment::CENTER);
  placeholderLabel_ = Label::createWithSystemFont("", "", placeholderFontSize_, Size::ZERO,
                                                  TextHAlignment::LEFT, TextVAlignment::CENTER);
  if (!background_ || !textLabel_ || !placeholderLabel_) return false;
  addProtectedChild(background_, -1);
  textLabel_->setAnchorPoint(Vec2(0, 0.5f));
  placeholderLabel_->setAnchorPoint(Vec2(0, 0.5f));
  placeholderLabel_->setTextColor(Color4B(Color3B::GRAY, 255));
  addProtectedChild(textLabel_, 1);
  addProtectedChild(placeholderLabel_, 1);
  // Cleared before the size is set, so the box keeps the caller's size rather than following its
  // content. The parts already exist by then for onSizeChanged to place.
  ignoreSize_ = false;
  setContentSize(size);
  setTouchEnabled(true);
  refreshLabels();
  return true;
}

// Works on code points, so the limit never cuts a letter's bytes apart. Newlines go before the
// count: with a limit of 3, "a\nbcd" becomes "abcd" and then "abc". Malformed bytes come back as
// U+FFFD and count towards the limit.
std::string EditBox::clean(const std::string& text) const {
  std::u32string letters;
  for (char32_t c : utf8ToUtf32(text))
    if (c != U'\n' && c != U'\r') letters.push_back(c);
  if (maxLength_ > 0 && letters.size() > static_cast<size_t>(maxLength_))
    letters.resize(static_cast<size_t>(maxLength_));
  return utf32ToUtf8(letters);
}

void EditBox::setText(const std::string& text) {
  text_ = clean(text);
  refreshLabels();
}

void EditBox::setPlaceHolder(const std::string& text) {
  placeholder_ = text;
  refreshLabels();
}

void EditBox::setFontName(const std::string& name) {
  fontName_ = name;
  applyFont(textLabel_, fontName_, fontSize_);
}
void EditBox::setFontSize(float size) {
  fontSize_ = size;
  applyFont(textLabel_, fontName_, fontSize_);
}
void EditBox::setFontColor(const Color3B& color) { textLabel_->setTextColor(Color4B(color, 255)); }
void EditBox::setPlaceholderFontName(const std::string& name) {
  placeholderFontName_ = name;
  applyFont(placeholderLabel_, placeholderFontName_, placeholderFontSize_);
}
void EditBox::setPlaceholderFontSize(float size) {
  placeholderFontSize_ = size;
  applyFont(placeholderLabel_, placeholderFontName_, placeholderFontSize_);
}
void EditBox::setPlaceholderFontColor(const Color3B& color) {
  placeholderLabel_->setTextColor(Color4B(color, 255));
}

void EditBox::setMaxLength(int length) {
  maxLength_ = length;
  // Cuts the present text to the new limit at once. The cut letters are gone, so raising the limit
  // later does not bring them back. The delegate is not told.
  setText(text_);
}

void EditBox::setInputFlag(InputFlag flag) {
  inputFlag_ = flag;
  refreshLabels();
}

void EditBox::refreshLabels() {
  if (!textLabel_) return;
  std::string shown = text_;
  // One star for each code point, not each byte; text_ itself keeps the real letters.
  if (inputFlag_ == InputFlag::PASSWORD) shown = std::string(utf8ToUtf32(text_).size(), '*');
  textLabel_->setString(shown);
  placeholderLabel_->setString(placeholder_);
  textLabel_->setVisible(!text_.empty());
  placeholderLabel_->setVisible(text_.empty());
}

void EditBox::setTextHorizontalAlignment(TextHAlignment alignment) {
  hAlignment_ = alignment;
  placeLabels();
}

void EditBox::onSizeChanged() {
  if (!background_) return;
  background_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
  background_->setContentSize(contentSize_);
  placeLabels();
}

// The anchor matches the alignment, so text grows away from its edge. In a box 200 wide, x is 5
// for left, 100 for centre and 195 for right.
void EditBox::placeLabels() {
  if (!textLabel_) return;
  constexpr float kInset = 5;  // from the box's left or right edge
  float anchorX = 0, x = kInset;
  if (hAlignment_ == TextHAlignment::CENTER) {
    anchorX = 0.5f;
    x = contentSize_.width / 2;
  } else if (hAlignment_ == TextHAlignment::RIGHT) {
    anchorX = 1;
    x = contentSize_.width - kInset;
  }
  for (Label* label : {textLabel_, placeholderLabel_}) {
    label->setAnchorPoint(Vec2(anchorX, 0.5f));
    label->setPosition(x, contentSize_.height / 2);
  }
}

void EditBox::updateDisplayedOpacity(uint8_t parentOpacity) {
  Widget::updateDisplayedOpacity(parentOpacity);
  // Comes after the base call so that full opacity is the last value the text label gets.
  if (editing_ && textLabel_) textLabel_->updateDisplayedOpacity(255);
}

// Callers change editing_ first, because updateDisplayedOpacity reads it: on opening it forces the
// text to 255, on closing it lets the inherited opacity return. The parent's opacity counts only
// if the parent passes it on.
void EditBox::showEditingField(bool shown) {
  if (!textLabel_) return;
  textLabel_->setGlobalZOrder(shown ? kEditingFieldZ : 0.0f);
  const bool cascades = parent_ != nullptr && parent_->isCascadeOpacityEnabled();
  updateDisplayedOpacity(cascades ? parent_->getDisplayedOpacity() : 255);
}

void EditBox::releaseUpEvent() {
  // Keeps the box alive through openKeyboard, even if a release handler removes it.
  RefPtr<Widget> hold(this);
  Widget::releaseUpEvent();
  openKeyboard();
}

namespace {
// Not an owner: the destructor clears it, so it does not outlive the box it names.
EditBox* g_editingBox = nullptr;
}  // namespace

EditBox::~EditBox() {
  if (g_editingBox == this) g_editingBox = nullptr;
}

EditBox* EditBox::getEditingBox() { return g_editingBox; }

void EditBox::openKeyboard() {
  // Opening twice has no effect, so the delegate gets one begin for each editing session.
  if (editing_ || !enabled_) return;
  // The previous box ends first, so its end calls arrive before this box's begin call.
  if (g_editingBox != nullptr && g_editingBox != this) g_editingBox->closeKeyboard();
  editing_ = true;
  g_editingBox = this;
  showEditingField(true);
  if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::closeKeyboard() { endEditing(EditBoxDelegate::EditBoxEndAction::UNKNOWN); }

void EditBox::endEditing(EditBoxDelegate::EditBoxEndAction action) {
  if (!editing_) return;
  // Cleared before the delegate is called, so a closeKeyboard from inside a delegate call returns
  // at once instead of ending the session twice.
  editing_ = false;
  if (g_editingBox == this) g_editingBox = nullptr;
  showEditingField(false);
  if (!delegate_) return;
  RefPtr<Widget> hold(this);  // a delegate may remove the box
  delegate_->editBoxEditingDidEnd(this);
  delegate_->editBoxEditingDidEndWithAction(this, action);
}

void EditBox::insertText(const std::string& text) {
  if (!editing_) return;
  const std::string before = text_;
  setText(text_ + text);
  // Reports only a real change: with a limit of 3, typing "d" after "abc" is cut away again and
  // sends nothing.
  if (text_ != before && delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::deleteBackward() {
  if (!editing_ || text_.empty()) return;
  std::u32string letters = utf8ToUtf32(text_);
  // Removes a whole code point, so a two-byte letter goes in one step.
  letters.pop_back();
  setText(utf32ToUtf8(letters));
  if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::sendReturn() {
  if (!editing_) return;
  RefPtr<Widget> hold(this);
  // Called while editing is still on. If the delegate closes the keyboard here, the end is
  // reported as UNKNOWN and the endEditing call below does nothing.
  if (delegate_) delegate_->editBoxReturn(this);
  endEditing(EditBoxDelegate::EditBoxEndAction::RETURN);
}

}  // namespace engine::ui
