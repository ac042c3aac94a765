// CheckBox.cpp - the check box.
#include "engine/ui/CheckBox.h"

#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine::ui {

// Shows a check box as five stacked sprites, switched on and off by one function. The arrays for
// sprites, loaded flags and names share one index order: background, pressed background, cross,
// disabled background, disabled cross. Loading, toggling and the press handlers change or follow
// the state and then call showState, which works out all visibility afresh, so no handler needs to
// know the previous state.
CheckBox* CheckBox::create() {
  CheckBox* box = makeRef<CheckBox>();
  if (!box) return nullptr;
  return initOrNull(box, box->init());
}

CheckBox* CheckBox::create(const std::string& background, const std::string& backgroundSelected,
                           const std::string& cross, const std::string& backgroundDisabled,
                           const std::string& crossDisabled, TextureResType type) {
  CheckBox* box = makeRef<CheckBox>();
  if (!box) return nullptr;
  return initOrNull(box, box->init() && box->loadTextures(background, backgroundSelected, cross,
                                                          backgroundDisabled, crossDisabled, type));
}

bool CheckBox::init() {
  for (Sprite*& part : parts_) {
    part = Sprite::create();
    if (!part) return false;
    addProtectedChild(part, -1);
  }
  ignoreSize_ = true;
  if (!Widget::init()) return false;
  setTouchEnabled(true);
  // Nothing is loaded yet, so this hides all five parts.
  showState();
  return true;
}

bool CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, TextureResType type) {
  // Copied before names_ is written, so the arguments may refer to this box's own names.
  const std::string names[5] = {background, backgroundSelected, cross, backgroundDisabled, crossDisabled};
  type_ = type;
  bool ok = true;
  for (int i = 0; i < 5; ++i) {
    names_[i] = names[i];
    loaded_[i] = false;
    if (names[i].empty()) continue;
    if (type == TextureResType::PLIST) {
      SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(names[i]);
      if (frame) {
        parts_[i]->setSpriteFrame(frame);
        loaded_[i] = true;
      }
    } else if (auto texture = TextureCache::getInstance()->addImage(names[i])) {
      parts_[i]->setTexture(texture.get());
      parts_[i]->setTextureRect(Rect(0, 0, texture->getContentWidth(), texture->getContentHeight()));
      loaded_[i] = true;
    }
    if (!loaded_[i]) {
      log("CheckBox: picture '%s' not found", names[i].c_str());
      // A missing picture does not end the loop: the others still load, and the result is false.
      ok = false;
    }
  }
  setSizeFromRenderer(getVirtualRendererSize());
  showState();
  return ok;
}

Size CheckBox::getVirtualRendererSize() const {
  // The pressed background is the fallback; crosses and disabled pictures never set the size.
  return loaded_[0] ? parts_[0]->getContentSize() : (loaded_[1] ? parts_[1]->getContentSize() : Size::ZERO);
}

void CheckBox::setSelected(bool selected) {
  selected_ = selected;
  showState();
}

void CheckBox::releaseUpEvent() {
  // The callback may drop the last reference to the box, so it is held until the function ends.
  RefPtr<Widget> hold(this);
  Widget::releaseUpEvent();
  setSelected(!selected_);
  // Called after the toggle, so isSelected() inside the callback already gives the new state.
  if (callback_) callback_(this, selected_ ? EventType::SELECTED : EventType::UNSELECTED);
}

void CheckBox::showState() {
  if (!parts_[0]) return;
  const bool disabled = !bright_;
  parts_[0]->setVisible(loaded_[0] && (!disabled || !loaded_[3]) && !(highlighted_ && loaded_[1]));
  parts_[1]->setVisible(loaded_[1] && highlighted_ && !disabled);
  // A selected, disabled box keeps the plain cross unless a disabled cross is loaded.
  parts_[2]->setVisible(loaded_[2] && selected_ && (!disabled || !loaded_[4]));
  parts_[3]->setVisible(loaded_[3] && disabled);
  parts_[4]->setVisible(loaded_[4] && selected_ && disabled);
}

void CheckBox::onPressStateChangedToNormal() { showState(); }
void CheckBox::onPressStateChangedToPressed() { showState(); }
void CheckBox::onPressStateChangedToDisabled() { showState(); }

void CheckBox::onSizeChanged() {
  // Tested one by one, since init can stop with only some parts made.
  for (Sprite* part : parts_)
    if (part) part->setPosition(contentSize_.width / 2, contentSize_.height / 2);
}

void CheckBox::copySpecialProperties(Widget* model) {
  auto* box = dynamic_cast<CheckBox*>(model);
  if (!box) return;
  loadTextures(box->names_[0], box->names_[1], box->names_[2], box->names_[3], box->names_[4], box->type_);
  // Sends no event, so cloning a selected box does not run the callback.
  setSelected(box->selected_);
  callback_ = box->callback_;
}

}  // namespace engine::ui
