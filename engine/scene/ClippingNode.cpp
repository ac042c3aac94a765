// ClippingNode.cpp - the stencil follows the clipping node's enter and exit.
#include "engine/scene/ClippingNode.h"

#include "engine/scene/Renderer.h"

namespace engine {

// Clips a node's drawing by a second node, the stencil, which is retained but is no child. Since
// the child list does not carry it, enter, exit and cleanup are passed on by hand, guarded by
// isRunning so that it enters and exits once. During visit the renderer decides whether clipping
// starts.
ClippingNode* ClippingNode::create() {
  ClippingNode* node = makeRef<ClippingNode>();
  if (!node) return nullptr;
  return initOrNull(node, node->init());
}

ClippingNode* ClippingNode::create(Node* stencil) {
  ClippingNode* node = create();
  if (node) node->setStencil(stencil);
  return node;
}

ClippingNode::~ClippingNode() {
  if (stencil_) stencil_->release();
}

void ClippingNode::setStencil(Node* stencil) {
  if (stencil == stencil_) return;
  // Retained before the old stencil is released, which could otherwise destroy the new one if only
  // the old one's subtree held it.
  if (stencil) stencil->retain();
  if (stencil_) {
    if (stencil_->isRunning()) stencil_->onExit();
    stencil_->release();
  }
  stencil_ = stencil;
  if (stencil_ && isRunning()) stencil_->onEnter();
}

void ClippingNode::onEnter() {
  Node::onEnter();
  if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
  if (stencil_ && stencil_->isRunning()) stencil_->onExit();
  Node::onExit();
}

void ClippingNode::cleanup() {
  if (stencil_) stencil_->cleanup();
  Node::cleanup();
}

void ClippingNode::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
  if (!visible_) return;
  const AffineTransform world = parentToWorld * getNodeToParentTransform();
  const bool clipping = stencil_ != nullptr && renderer.beginClipping(*this, world);
  Node::visit(renderer, parentToWorld);
  if (clipping) renderer.endClipping(*this);
}

}  // namespace engine
