// ClippingNode.h - shows its children only where its stencil node draws (with alpha above the
// threshold), or only where it does not when inverted. Headless it keeps the state; the renderer
// clips with the stencil buffer.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
 public:
  static ClippingNode* create();
  static ClippingNode* create(Node* stencil);
  ~ClippingNode() override;

  Node* getStencil() const { return stencil_; }
  // Retained; it takes part in this node's life on stage but is not a child.
  void setStencil(Node* stencil);
  // 1 (the default): every drawn stencil pixel counts.
  void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
  float getAlphaThreshold() const { return alphaThreshold_; }
  void setInverted(bool inverted) { inverted_ = inverted; }
  bool isInverted() const { return inverted_; }

  void onEnter() override;
  void onExit() override;
  void cleanup() override;
  // The stencil is drawn first (through the renderer), then this node and its children inside it.
  void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;

  ClippingNode() = default;

 private:
  Node* stencil_ = nullptr;
  float alphaThreshold_ = 1.0f;
  bool inverted_ = false;
};

}  // namespace engine
