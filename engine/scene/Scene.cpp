// Scene.cpp - scenes and layers.
#include "engine/scene/Scene.h"

#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"

namespace engine {

// Sizes scenes and layers to the Director's window size and draws the one-colour layer. Each
// LayerColor create and init ends in the three-argument initWithColor, which splits the colour
// into the node's colour and opacity.
bool Scene::init() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setIgnoreAnchorPointForPosition(true);
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

bool Layer::init() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  setIgnoreAnchorPointForPosition(true);
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
  auto* layer = new (std::nothrow) LayerColor();
  return initOrNull(layer, layer && layer->initWithColor(color));
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
  auto* layer = new (std::nothrow) LayerColor();
  return initOrNull(layer, layer && layer->initWithColor(color, width, height));
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
  const Size win = Director::getInstance()->getWinSize();
  return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
  // Layer::init is named outright: a virtual init() would come back here through LayerColor::init
  // and never end. The window size it sets is replaced on the next line.
  if (!Layer::init()) return false;
  setContentSize(Size(width, height));
  setColor(color.rgb());
  setOpacity(color.a);
  return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
  // Uses the displayed values, not the layer's own, and skips the call when nothing would show.
  if (displayedOpacity_ == 0) return;
  renderer.drawSolidRect(nodeToWorld, contentSize_, Color4B(displayedColor_, displayedOpacity_));
}

}  // namespace engine
