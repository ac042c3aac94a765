// Renderer.h - what the Director draws a frame with. The headless one walks the tree (so draw
// hooks run) and draws nothing; the OpenGL one (engine/render/GLRenderer.h) draws every node kind.
#pragma once

#include <cstdint>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

namespace engine {

class ClippingNode;
class Node;
class Sprite;

class Renderer {
 public:
  virtual ~Renderer() = default;
  // One frame of the running scene (null when there is none), in design coordinates.
  virtual void render(Node* scene);
  uint64_t getFramesRendered() const { return framesRendered_; }

  // Primitives that nodes' draw hooks call; the headless renderer ignores them.
  // A rectangle of `size` at the node's origin, in the node's space.
  virtual void drawSolidRect(const AffineTransform& nodeToWorld, const Size& size, const Color4B& color) {
    (void)nodeToWorld, (void)size, (void)color;
  }
  // A node's own look (sprite, nine-slice, shapes, text, particles, ...); Node::draw ends here.
  virtual void drawNode(Node& node, const AffineTransform& nodeToWorld) { (void)node, (void)nodeToWorld; }
  // Draws a sprite that is not in the tree, at once: its own position, rotation and scale under
  // `parentToWorld`. For pieces made for one frame only (the lightning strokes).
  virtual void drawSpriteNow(Sprite& sprite, const AffineTransform& parentToWorld) {
    (void)sprite, (void)parentToWorld;
  }
  // A clipping node's stencil: true when clipping is on until the matching endClipping.
  virtual bool beginClipping(ClippingNode& node, const AffineTransform& nodeToWorld) {
    (void)node, (void)nodeToWorld;
    return false;
  }
  virtual void endClipping(ClippingNode& node) { (void)node; }
  // Clips to a node's content rectangle (layouts and scroll views with clipping on).
  virtual bool beginRectClipping(const AffineTransform& nodeToWorld, const Size& size) {
    (void)nodeToWorld, (void)size;
    return false;
  }
  virtual void endRectClipping() {}

 protected:
  virtual void beginFrame() {}
  virtual void endFrame() {}
  uint64_t framesRendered_ = 0;
};

class HeadlessRenderer : public Renderer {};

}  // namespace engine
