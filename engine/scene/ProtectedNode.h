// ProtectedNode.h - a node with a second, private list of children: the parts a widget is drawn
// with (its pictures, its title, a label's letters). They take part in the node's life on stage and
// are drawn with it, but are not in getChildren() and are not found by name.
#pragma once

#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class ProtectedNode : public Node {
 public:
  ~ProtectedNode() override;

  void addProtectedChild(Node* child, int localZOrder = 0, int tag = INVALID_TAG);
  Node* getProtectedChildByTag(int tag) const;
  void removeProtectedChild(Node* child, bool cleanup = true);
  void removeAllProtectedChildren(bool cleanup = true);
  const std::vector<Node*>& getProtectedChildren() const { return protected_; }

  void onEnter() override;
  void onEnterTransitionDidFinish() override;
  void onExitTransitionDidStart() override;
  void onExit() override;
  void cleanup() override;
  void visit(Renderer& renderer, const AffineTransform& parentToWorld) override;
  // The parts always follow the node's displayed opacity and colour.
  void updateDisplayedOpacity(uint8_t parentOpacity) override;
  void updateDisplayedColor(const Color3B& parentColor) override;

 protected:
  ProtectedNode() = default;

 private:
  std::vector<Node*> protected_;  // sorted by z-order; each retained through the Node tree code
};

}  // namespace engine
