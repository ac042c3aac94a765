// Scene.h - the root of a screen, and layers: a screen-sized node and a one-colour layer.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

// A scene fills the design area (its content size is the design resolution) with its corner at 0.
class Scene : public Node {
 public:
  ENGINE_CREATE_FUNC(Scene)
  bool init() override;

 protected:
  Scene() = default;
};

// A layer is a screen-sized node whose corner sits at its position.
class Layer : public Node {
 public:
  ENGINE_CREATE_FUNC(Layer)
  bool init() override;

 protected:
  Layer() = default;
};

// A layer that fills its content size with one colour; its opacity is the colour's alpha.
class LayerColor : public Layer {
 public:
  ENGINE_CREATE_FUNC(LayerColor)
  static LayerColor* create(const Color4B& color);
  static LayerColor* create(const Color4B& color, float width, float height);

  bool init() override;
  virtual bool initWithColor(const Color4B& color);
  virtual bool initWithColor(const Color4B& color, float width, float height);

  void changeWidth(float width) { setContentSize(Size(width, contentSize_.height)); }
  void changeHeight(float height) { setContentSize(Size(contentSize_.width, height)); }
  void changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

  void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

 protected:
  LayerColor() = default;
};

}  // namespace engine
