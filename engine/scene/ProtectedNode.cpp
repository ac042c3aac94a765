// ProtectedNode.cpp - parts are attached with Node::addChild (parent, retain, enter) and then moved
// out of the public child list; on removal and destruction they are moved back so Node frees them.
#include "engine/scene/ProtectedNode.h"

#include <algorithm>

namespace engine {

// Keeps a second list of children beside Node's own and passes enter, exit, cleanup, drawing and
// displayed colour on to it. A part is in one list at a time: Node's code attaches and frees it
// through children_, and in between it lives in protected_. The destructor body runs before
// Node's, so parts put back here are still there when Node lets its children go.
ProtectedNode::~ProtectedNode() {
  children_.insert(children_.end(), protected_.begin(), protected_.end());
  protected_.clear();
}

void ProtectedNode::addProtectedChild(Node* child, int localZOrder, int tag) {
  // A child that already has a parent is left where it is, and its tag is not touched.
  if (!child || child->getParent()) return;
  if (tag != INVALID_TAG) child->setTag(tag);
  Node::addChild(child, localZOrder);
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return;
  children_.erase(it);
  // Equal z-orders keep the order of adding: with parts at 0, 0 and 1, a new part at 0 goes in at
  // index 2.
  auto pos = std::upper_bound(protected_.begin(), protected_.end(), localZOrder,
                              [](int z, const Node* n) { return z < n->getLocalZOrder(); });
  protected_.insert(pos, child);
}

Node* ProtectedNode::getProtectedChildByTag(int tag) const {
  for (Node* child : protected_)
    if (child->getTag() == tag) return child;
  return nullptr;
}

void ProtectedNode::removeProtectedChild(Node* child, bool cleanup) {
  auto it = std::find(protected_.begin(), protected_.end(), child);
  if (it == protected_.end()) return;
  protected_.erase(it);
  // Node::removeChild works on the public list, so the part must be back there first.
  children_.push_back(child);
  Node::removeChild(child, cleanup);
}

void ProtectedNode::removeAllProtectedChildren(bool cleanup) {
  // Walks a copy because each removal erases from protected_.
  std::vector<Node*> parts = protected_;
  for (Node* child : parts) removeProtectedChild(child, cleanup);
}

void ProtectedNode::onEnter() {
  Node::onEnter();
  // The copy holds a reference to each part, so one part's onEnter may remove another. The checks
  // then skip parts that have left this node or are already running.
  for (const RefPtr<Node>& child : std::vector<RefPtr<Node>>(protected_.begin(), protected_.end())) {
    if (child->getParent() == this && !child->isRunning()) child->onEnter();
  }
}

void ProtectedNode::onEnterTransitionDidFinish() {
  Node::onEnterTransitionDidFinish();
  for (Node* child : std::vector<Node*>(protected_)) child->onEnterTransitionDidFinish();
}

void ProtectedNode::onExitTransitionDidStart() {
  Node::onExitTransitionDidStart();
  for (Node* child : std::vector<Node*>(protected_)) child->onExitTransitionDidStart();
}

void ProtectedNode::onExit() {
  Node::onExit();
  for (const RefPtr<Node>& child : std::vector<RefPtr<Node>>(protected_.begin(), protected_.end())) {
    if (child->getParent() == this && child->isRunning()) child->onExit();
  }
}

void ProtectedNode::cleanup() {
  Node::cleanup();
  // References are held here too, as a part's cleanup may drop its siblings.
  for (const RefPtr<Node>& child : std::vector<RefPtr<Node>>(protected_.begin(), protected_.end()))
    child->cleanup();
}

void ProtectedNode::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
  if (!visible_) return;
  const AffineTransform world = parentToWorld * getNodeToParentTransform();
  // The two indexes carry on from loop to loop, so nothing is drawn twice. With children and parts
  // at -1 and 0 the order is child -1, part -1, own drawing, part 0, child 0. Both lists must be
  // in z-order, as the first loops stop at the first value that is not negative.
  size_t p = 0, c = 0;
  // Children below zero go under the node's own parts (a button's pictures), so a veil or a pointer
  // added behind a button stays behind its picture.
  for (; c < children_.size() && children_[c]->getLocalZOrder() < 0; ++c)
    children_[c]->visit(renderer, world);
  for (; p < protected_.size() && protected_[p]->getLocalZOrder() < 0; ++p)
    protected_[p]->visit(renderer, world);
  draw(renderer, world);
  for (; p < protected_.size(); ++p) protected_[p]->visit(renderer, world);
  for (; c < children_.size(); ++c) children_[c]->visit(renderer, world);
}

void ProtectedNode::updateDisplayedOpacity(uint8_t parentOpacity) {
  // Node's step comes first, as it settles the displayedOpacity_ handed to the parts.
  Node::updateDisplayedOpacity(parentOpacity);
  for (Node* child : protected_) child->updateDisplayedOpacity(displayedOpacity_);
}

void ProtectedNode::updateDisplayedColor(const Color3B& parentColor) {
  Node::updateDisplayedColor(parentColor);
  for (Node* child : protected_) child->updateDisplayedColor(displayedColor_);
}

}  // namespace engine
