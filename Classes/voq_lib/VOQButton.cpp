// VOQButton.cpp - the press zoom carried over to the button's own children.
#include "voq_lib/VOQButton.h"

#include "engine/actions/ActionInterval.h"

using engine::ui::TextureResType;

// Makes the nodes added to a button grow and shrink with its press. A press saves the scales of
// the tagged children and then enlarges every child; release and disabling put the saved scales
// back. The saved list stays valid until the next press refills it. Each handler lets the engine's
// button do its own part first.
VOQButton* VOQButton::create() {
  VOQButton* button = engine::makeRef<VOQButton>();
  if (!button) return nullptr;
  return engine::initOrNull(button, button->init());
}

VOQButton* VOQButton::create(const std::string& normal, const std::string& selected,
                             const std::string& disabled, TextureResType textureKind) {
  VOQButton* button = engine::makeRef<VOQButton>();
  if (!button) return nullptr;
  return engine::initOrNull(button, button->init(normal, selected, disabled, textureKind));
}

void VOQButton::setPressedColor(const engine::Color3B& color) {
  if (engine::ui::Scale9Sprite* pressed = getRendererClicked()) pressed->setColor(color);
}

float VOQButton::baseScaleOf(const engine::Node* child) const {
  // The first matching tag wins, so children that need different scales need different tags.
  // Children tagged below kScaledChildMinTag are never in the list and count as 1.
  for (const auto& [scale, tag] : childBaseScales) {
    if (tag == child->getTag()) return scale;
  }
  return 1.0f;
}

void VOQButton::setChildrenToBaseScale() {
  for (engine::Node* child : getChildren()) {
    // Without the stop, a press shorter than kZoomDuration would go on scaling the child after the
    // reset.
    child->stopActionByTag(kZoomActionTag);
    child->setScale(baseScaleOf(child));
  }
}

void VOQButton::onPressStateChangedToPressed() {
  Button::onPressStateChangedToPressed();
  childBaseScales.clear();
  // The scales are saved before the loops below change them.
  for (const engine::Node* child : getChildren()) {
    if (child->getTag() >= kScaledChildMinTag)
      childBaseScales.emplace_back(child->getScale(), child->getTag());
  }
  // Without a pressed picture the children jump to their size at once. The zoom is added, not
  // multiplied: a base of 0.8 and a zoom of 0.1 give 0.9.
  if (!hasPressedTexture()) {
    for (engine::Node* child : getChildren()) {
      child->stopActionByTag(kZoomActionTag);
      child->setScale(baseScaleOf(child) + getZoomScale());
    }
    return;
  }
  if (!isPressedActionEnabled()) return;
  for (engine::Node* child : getChildren()) {
    child->stopActionByTag(kZoomActionTag);
    engine::Action* zoom = engine::ScaleTo::create(kZoomDuration, baseScaleOf(child) + getZoomScale());
    zoom->setTag(kZoomActionTag);
    child->runAction(zoom);
  }
}

void VOQButton::onPressStateChangedToNormal() {
  Button::onPressStateChangedToNormal();
  // In this case the press left the children's scales alone, so there is nothing to put back.
  if (hasPressedTexture() && !isPressedActionEnabled()) return;
  setChildrenToBaseScale();
}

void VOQButton::onPressStateChangedToDisabled() {
  Button::onPressStateChangedToDisabled();
  setChildrenToBaseScale();
}
