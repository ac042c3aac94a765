// Button.cpp - pictures as nine-slice parts, press states, the title.
#include "engine/ui/Button.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine::ui {

// Builds a button from three nine-slice pictures and an optional title label, and shows the
// picture that fits the current state. Loading a picture records its name, type and success flag,
// then lays the parts out again; the layout stores a base scale for each picture, and the press
// handlers set visibility and add the zoom on top of that scale. The renderers must exist before
// anything is loaded or switched, so init makes them first. The title is made on the first call
// that needs it.
Button* Button::create() {
  Button* button = makeRef<Button>();
  if (!button) return nullptr;
  return initOrNull(button, button->init());
}

Button* Button::create(const std::string& normal, const std::string& selected, const std::string& disabled,
                       TextureResType type) {
  Button* button = makeRef<Button>();
  if (!button) return nullptr;
  return initOrNull(button, button->init(normal, selected, disabled, type));
}

bool Button::init() { return init("", "", "", TextureResType::LOCAL); }

bool Button::init(const std::string& normal, const std::string& selected, const std::string& disabled,
                  TextureResType type) {
  // All three pictures are made before Widget::init and loadTextures, because loadInto uses its
  // renderer without a null test.
  normal_ = Scale9Sprite::create();
  pressed_ = Scale9Sprite::create();
  disabled_ = Scale9Sprite::create();
  if (!normal_ || !pressed_ || !disabled_) return false;
  addProtectedChild(normal_, -2);
  addProtectedChild(pressed_, -2);
  addProtectedChild(disabled_, -2);
  ignoreSize_ = true;
  if (!Widget::init()) return false;
  setTouchEnabled(true);
  return loadTextures(normal, selected, disabled, type);
}

bool Button::loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType type, bool& loaded,
                      std::string& keptName) {
  // The name is kept even when the load fails, so a clone asks for the same picture.
  keptName = name;
  if (name.empty()) {
    loaded = false;
    return true;
  }
  const bool ok = type == TextureResType::PLIST ? renderer->setSpriteFrame(name) : renderer->setTexture(name);
  if (!ok) {
    log("Button: picture '%s' not found", name.c_str());
    loaded = false;
    return false;
  }
  // A new picture takes the button's current insets and nine-slice mode, whichever was set first.
  renderer->setCapInsets(capInsets_);
  renderer->setScale9Enabled(scale9_);
  loaded = true;
  return true;
}

bool Button::loadTextures(const std::string& normal, const std::string& selected, const std::string& disabled,
                          TextureResType type) {
  // Three separate statements, so a missing normal picture does not stop the other two from
  // loading, as a single && chain would.
  const bool a = loadTextureNormal(normal, type);
  const bool b = loadTexturePressed(selected, type);
  const bool c = loadTextureDisabled(disabled, type);
  return a && b && c;
}

bool Button::loadTextureNormal(const std::string& name, TextureResType type) {
  normalType_ = type;
  const bool ok = loadInto(normal_, name, type, normalLoaded_, normalName_);
  // Only the normal picture takes part in the button's size. This also runs after a failed or
  // empty load, when the size falls back to the title's or to zero.
  setSizeFromRenderer(getVirtualRendererSize());
  return ok;
}

bool Button::loadTexturePressed(const std::string& name, TextureResType type) {
  pressedType_ = type;
  const bool ok = loadInto(pressed_, name, type, pressedLoaded_, pressedName_);
  // The pressed picture has its own original size, so its base scale is worked out again and the
  // visible picture is chosen anew from the changed loaded flag.
  onSizeChanged();
  return ok;
}

bool Button::loadTextureDisabled(const std::string& name, TextureResType type) {
  disabledType_ = type;
  const bool ok = loadInto(disabled_, name, type, disabledLoaded_, disabledName_);
  onSizeChanged();
  return ok;
}

void Button::setScale9Enabled(bool enabled) {
  // Must be set before the last call here: ignoreContentAdaptWithSize refuses true while scale9_
  // is on, so turning nine-slice off would otherwise leave the button at its fixed size.
  scale9_ = enabled;
  normal_->setScale9Enabled(enabled);
  pressed_->setScale9Enabled(enabled);
  disabled_->setScale9Enabled(enabled);
  ignoreContentAdaptWithSize(!enabled);
}

void Button::ignoreContentAdaptWithSize(bool ignore) {
  if (scale9_ && ignore) return;  // a nine-slice button keeps the size it is given
  Widget::ignoreContentAdaptWithSize(ignore);
}

void Button::setCapInsets(const Rect& insets) {
  capInsets_ = insets;
  normal_->setCapInsets(insets);
  pressed_->setCapInsets(insets);
  disabled_->setCapInsets(insets);
}

// The normal picture wins, then a non-empty title, then zero. An empty title label does not count.
Size Button::getVirtualRendererSize() const {
  if (normalLoaded_) return normal_->getOriginalSize();
  if (title_ && !title_->getString().empty()) return title_->getContentSize();
  return Size::ZERO;
}

// Centres a picture and returns its resting scale through the two references. With nine-slice on,
// the picture takes the content size at scale 1. Otherwise it keeps its original size and is
// scaled only when the button has a size of its own: a 100x50 picture in a 200x50 button gets
// scales 2 and 1. A picture without area takes the first branch, which also avoids dividing by
// zero.
void Button::layoutRenderer(Scale9Sprite* renderer, float& baseScaleX, float& baseScaleY) {
  renderer->setPosition(contentSize_.width / 2, contentSize_.height / 2);
  baseScaleX = baseScaleY = 1;
  const Size original = renderer->getOriginalSize();
  if (scale9_ || original.width <= 0 || original.height <= 0) {
    renderer->setContentSize(contentSize_);
  } else {
    renderer->setContentSize(original);
    if (!ignoreSize_) {
      baseScaleX = contentSize_.width / original.width;
      baseScaleY = contentSize_.height / original.height;
    }
  }
  renderer->setScale(baseScaleX, baseScaleY);
}

void Button::onSizeChanged() {
  // Null until init has run; the three pictures are made together, so one test stands for all.
  if (!normal_) return;
  layoutRenderer(normal_, normalScaleX_, normalScaleY_);
  layoutRenderer(pressed_, pressedScaleX_, pressedScaleY_);
  layoutRenderer(disabled_, disabledScaleX_, disabledScaleY_);
  if (title_) title_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
  // The layout has just put the resting scales back, so the state handler runs again to restore a
  // press zoom. Disabled comes before highlighted.
  if (!bright_)
    onPressStateChangedToDisabled();
  else if (highlighted_)
    onPressStateChangedToPressed();
  else
    onPressStateChangedToNormal();
}

void Button::onPressStateChangedToNormal() {
  if (!normal_) return;
  normal_->setVisible(true);
  normal_->setState(Scale9Sprite::State::NORMAL);
  pressed_->setVisible(false);
  disabled_->setVisible(false);
  normal_->setScale(normalScaleX_, normalScaleY_);
  pressed_->setScale(pressedScaleX_, pressedScaleY_);
  if (title_) title_->setScale(1.0f);
}

void Button::onPressStateChangedToPressed() {
  if (!normal_) return;
  normal_->setState(Scale9Sprite::State::NORMAL);
  disabled_->setVisible(false);
  if (pressedLoaded_) {
    normal_->setVisible(false);
    pressed_->setVisible(true);
    if (pressedActionEnabled_) {
      // The zoom is added, not multiplied: a base scale of 2 with a zoom of 0.1 gives 2.1, while
      // the title goes to 1.1.
      pressed_->setScale(pressedScaleX_ + zoomScale_, pressedScaleY_ + zoomScale_);
      if (title_) title_->setScale(1.0f + zoomScale_);
    }
  } else {
    // Without a pressed picture the normal one zooms to show the press.
    normal_->setVisible(true);
    pressed_->setVisible(false);
    normal_->setScale(normalScaleX_ + zoomScale_, normalScaleY_ + zoomScale_);
    if (title_) title_->setScale(1.0f + zoomScale_);
  }
}

void Button::setFlippedX(bool flipped) {
  Widget::setFlippedX(flipped);
  for (Scale9Sprite* renderer : {normal_, pressed_, disabled_})
    if (renderer) renderer->setFlippedX(flipped);
}

void Button::onPressStateChangedToDisabled() {
  if (!normal_) return;
  pressed_->setVisible(false);
  if (disabledLoaded_) {
    normal_->setVisible(false);
    disabled_->setVisible(true);
  } else {
    normal_->setVisible(true);
    disabled_->setVisible(false);
    // Without a disabled picture the normal one turns grey. The normal and pressed handlers set
    // the state back to NORMAL, which ends the grey.
    if (normalLoaded_) normal_->setState(Scale9Sprite::State::GRAY);
  }
  normal_->setScale(normalScaleX_, normalScaleY_);
  pressed_->setScale(pressedScaleX_, pressedScaleY_);
  if (title_) title_->setScale(1.0f);
}

// Makes the label from the stored font, size and colour, so setters store their value before
// calling this. title_ stays null if the label cannot be made, hence the test after each call.
void Button::ensureTitle() {
  if (title_) return;
  title_ = Label::createWithSystemFont("", titleFontName_, titleFontSize_, Size::ZERO, TextHAlignment::CENTER,
                                       TextVAlignment::CENTER);
  if (!title_) return;
  title_->setTextColor(Color4B(titleColor_, 255));
  addProtectedChild(title_, -1);
  title_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
}

void Button::setTitleText(const std::string& text) {
  // Without a label getTitleText gives an empty string, so setting an empty title returns here and
  // makes no label.
  if (text == getTitleText()) return;
  ensureTitle();
  if (!title_) return;
  title_->setString(text);
  // The title decides the size only while no normal picture is loaded and the button follows its
  // content.
  if (ignoreSize_ && !normalLoaded_) setSizeFromRenderer(getVirtualRendererSize());
  title_->setPosition(contentSize_.width / 2, contentSize_.height / 2);
}

std::string Button::getTitleText() const { return title_ ? title_->getString() : ""; }

void Button::setTitleColor(const Color3B& color) {
  titleColor_ = color;
  ensureTitle();
  if (title_) title_->setTextColor(Color4B(color, 255));
}

Color3B Button::getTitleColor() const { return titleColor_; }

void Button::setTitleFontSize(float size) {
  titleFontSize_ = size;
  ensureTitle();
  if (!title_) return;
  if (title_->getKind() == Label::Kind::TTF) {
    // Changing a copy of the configuration keeps the font file and its other settings.
    TTFConfig config = title_->getTTFConfig();
    config.fontSize = size;
    title_->setTTFConfig(config);
  } else {
    title_->setSystemFontSize(size);
  }
}

void Button::setTitleFontName(const std::string& name) {
  titleFontName_ = name;
  ensureTitle();
  if (!title_) return;
  if (!name.empty() && FileUtils::getInstance()->isFileExist(name)) {
    TTFConfig config(name, titleFontSize_);
    title_->setTTFConfig(config);
  } else {
    title_->setSystemFontName(name);
    title_->setSystemFontSize(titleFontSize_);
  }
}

void Button::copySpecialProperties(Widget* model) {
  auto* button = dynamic_cast<Button*>(model);
  if (!button) return;
  // Set directly first, since loadInto reads both fields while the pictures load; the setters
  // further down then apply them to all three renderers and adjust the size mode.
  scale9_ = button->scale9_;
  capInsets_ = button->capInsets_;
  loadTextureNormal(button->normalName_, button->normalType_);
  loadTexturePressed(button->pressedName_, button->pressedType_);
  loadTextureDisabled(button->disabledName_, button->disabledType_);
  setScale9Enabled(button->scale9_);
  setCapInsets(button->capInsets_);
  if (button->title_) {
    // The size goes before the name, because setTitleFontName applies the stored size. A model
    // without a label leaves the copy without one.
    setTitleFontSize(button->titleFontSize_);
    setTitleFontName(button->titleFontName_);
    setTitleColor(button->titleColor_);
    setTitleText(button->getTitleText());
  }
  pressedActionEnabled_ = button->pressedActionEnabled_;
  zoomScale_ = button->zoomScale_;
}

}  // namespace engine::ui
