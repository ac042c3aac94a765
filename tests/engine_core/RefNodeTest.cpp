// RefNodeTest.cpp - lifetimes (pool, factories, weak handles) and the node tree.
#include <cmath>

#include "EngineFixture.h"

using namespace engine;
using enginetest::EngineCoreTest;
using enginetest::ProbeNode;

namespace {

// Its init() always fails, which drives the factory down its failure path.
class FailingNode : public Node {
 public:
  ENGINE_CREATE_FUNC(FailingNode)
  bool init() override { return false; }
};

}  // namespace

TEST_F(EngineCoreTest, PoolFreesAnUnownedNodeAtTheEndOfTheFrameAndKeepsAnOwnedOne) {
  WeakRef<Node> loose = Node::create();
  Node* kept = Node::create();
  // Adds a reference besides the pool's. When the frame ends the pool drops its own, leaving a
  // count of 1, while the loose node falls to zero and is freed.
  kept->retain();
  WeakRef<Node> keptWeak = kept;
  ASSERT_TRUE(loose);
  step();
  EXPECT_FALSE(loose);
  ASSERT_TRUE(keptWeak);
  EXPECT_EQ(kept->getReferenceCount(), 1u);
  // Gives up the last reference, so the node is destroyed right here without waiting for a frame.
  kept->release();
  EXPECT_FALSE(keptWeak);
}

TEST_F(EngineCoreTest, FactoryReturnsNullAndFreesTheObjectWhenInitFails) {
  EXPECT_EQ(FailingNode::create(), nullptr);  // LeakSanitizer catches a leak here
  // The failed object must not be left waiting in the pool either.
  EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
}

TEST_F(EngineCoreTest, ChildrenSortByZOrderWithInsertionOrderForTies) {
  Node* parent = Node::create();
  struct Add {
    const char* name;
    int z;
  };
  const Add adds[] = {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 5}, {"e", -1}, {"f", 0}};
  for (const Add& a : adds) parent->addChild(Node::create(), a.z, a.name);
  std::string order;
  for (Node* child : parent->getChildren()) order += child->getName();
  // Grouped by z: b and e at -1, then a, c and f at 0, then d at 5. Within a group the order of
  // adding decides.
  EXPECT_EQ(order, "beacfd");

  // A changed z counts as a new arrival in its group, so "a" lands behind "d" although it was
  // added first.
  parent->getChildByName("a")->setLocalZOrder(5);  // goes after "d"
  order.clear();
  for (Node* child : parent->getChildren()) order += child->getName();
  EXPECT_EQ(order, "becfda");
}

TEST_F(EngineCoreTest, NameLookupsAndRefusedAdds) {
  Node* root = Node::create();
  Node* mid = Node::create();
  Node* leaf = Node::create();
  root->addChild(mid, 0, "mid");
  mid->addChild(leaf, 0, "tileButton|7");
  root->addChild(Node::create(), 0, 42);

  EXPECT_EQ(root->getChildByName("tileButton|7"), nullptr);  // children only
  EXPECT_EQ(root->getDescendantByName("tileButton|7"), leaf);
  EXPECT_EQ(root->getDescendantByName("missing"), nullptr);
  EXPECT_NE(root->getChildByTag(42), nullptr);
  // The node named "mid" exists but is a plain Node, so asking for a Scene gives null instead of a
  // wrongly typed pointer.
  EXPECT_EQ(root->getChildByName<Scene>("mid"), nullptr);  // type test

  root->addChild(leaf);  // has a parent already: refused
  EXPECT_EQ(leaf->getParent(), mid);
  root->addChild(nullptr);
  // Only "mid" and the node tagged 42 count; the refused leaf and the null add changed nothing.
  EXPECT_EQ(root->getChildrenCount(), 2u);

  root->removeChildByName("mid");
  EXPECT_EQ(root->getDescendantByName("tileButton|7"), nullptr);
  // No frame has run since create(), so the pool still holds the removed node and reading it here
  // is valid.
  EXPECT_EQ(mid->getParent(), nullptr);
}

TEST_F(EngineCoreTest, EnterExitAndCleanupReachTheWholeSubtree) {
  Scene* scene = runScene();
  ProbeNode* a = ProbeNode::create();
  ProbeNode* b = ProbeNode::create();
  a->setName("a");
  b->setName("b");
  // Both probes write to one journal, so the order between parent and child can be checked too.
  a->journal = b->journal = &journal_;
  a->addChild(b);
  scene->addChild(a);
  EXPECT_TRUE(a->isRunning());
  EXPECT_TRUE(b->isRunning());
  // Passing false skips cleanup, which is why no "cleanup" entry appears below.
  a->removeFromParent(false);
  EXPECT_FALSE(b->isRunning());
  EXPECT_EQ(journal_, (std::vector<std::string>{"a:enter", "b:enter", "a:exit", "b:exit"}));
  journal_.clear();
  step();  // the pool lets go of both: freed
  // A derived destructor's body runs before its base's, so the parent writes its line before Node
  // lets go of the children.
  EXPECT_EQ(journal_, (std::vector<std::string>{"a:freed", "b:freed"}));
}

TEST_F(EngineCoreTest, RemovingWithCleanupStopsActionsAndCallbacksOfDescendants) {
  Scene* scene = runScene();
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  scene->addChild(parent);
  int calls = 0;
  child->schedule([&](float) { ++calls; }, "tick");
  child->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(10, 0))));
  // Without this reference the parent, and the child with it, could be freed in the frames stepped
  // below.
  parent->retain();
  parent->removeFromParent(true);
  // Cleanup is called on the parent only, yet the child's callback and action must go too.
  EXPECT_FALSE(child->isScheduled("tick"));
  EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
  // Entering the stage again could only resume what was paused; cleanup removed the callback and
  // the action, so the child neither ticks nor moves.
  scene->addChild(parent);  // back on stage: nothing resumes
  step(5);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(child->getPosition(), Vec2::ZERO);
  parent->release();
}

TEST_F(EngineCoreTest, CoordinateConversionFollowsPositionAnchorScaleAndRotation) {
  struct Case {
    const char* name;
    Vec2 parentPos;
    float parentScale;
    float rotation;
    Vec2 anchor;
    bool ignoreAnchor;
    Vec2 local;
    Vec2 world;
  };
  // The node is 20x20 at (100, 50). A middle anchor shifts its corner by 10 each way, to (90, 40),
  // unless the anchor is ignored. With the parent at (10, 20) and scale 2, local (5, 5) gives 10 +
  // 2 * 105 = 220 and 20 + 2 * 55 = 130. Turned 90 degrees clockwise, local +x points down, so (1,
  // 0) ends at (100, 49).
  const Case cases[] = {
      {"plain", {0, 0}, 1, 0, {0, 0}, false, {5, 5}, {105, 55}},
      {"anchor middle", {0, 0}, 1, 0, {0.5f, 0.5f}, false, {0, 0}, {90, 40}},
      {"ignore anchor", {0, 0}, 1, 0, {0.5f, 0.5f}, true, {0, 0}, {100, 50}},
      {"parent moved and scaled", {10, 20}, 2, 0, {0, 0}, false, {5, 5}, {220, 130}},
      {"rotated 90 clockwise", {0, 0}, 1, 90, {0, 0}, false, {1, 0}, {100, 49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* parent = Node::create();
    parent->setPosition(c.parentPos);
    parent->setScale(c.parentScale);
    Node* node = Node::create();
    node->setContentSize(Size(20, 20));
    node->setAnchorPoint(c.anchor);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    node->setPosition(100, 50);
    node->setRotation(c.rotation);
    parent->addChild(node);
    EXPECT_TRUE(node->convertToWorldSpace(c.local).fuzzyEquals(c.world, 1e-4f));
    // The way back must undo the same transform, so each row checks both directions.
    EXPECT_TRUE(node->convertToNodeSpace(c.world).fuzzyEquals(c.local, 1e-4f));
  }
}

TEST_F(EngineCoreTest, OpacityAndColourCascadeOnlyWhenAsked) {
  Node* parent = Node::create();
  Node* child = Node::create();
  parent->addChild(child);
  parent->setOpacity(128);
  child->setOpacity(128);
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  parent->setCascadeOpacityEnabled(true);
  // 128 * 128 / 255 = 64.25, cut to 64. Only the displayed value changes; the child's own opacity
  // stays at 128.
  EXPECT_EQ(child->getDisplayedOpacity(), 64);
  EXPECT_EQ(child->getOpacity(), 128);
  parent->setCascadeColorEnabled(true);
  parent->setColor(Color3B(255, 0, 128));
  EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
  parent->removeChild(child);
  // Leaving the parent must drop its share at once, or the child would keep showing 64 and the
  // tint.
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  EXPECT_EQ(child->getDisplayedColor(), Color3B::WHITE);
}

TEST_F(EngineCoreTest, CascadeReachesLateChildrenAndGoesDownOnlyThroughCascadingNodes) {
  // A popup fading in with its children: a child added after the fade started, and a grandchild
  // under a child that cascades too, show the combined value; a non-cascading child stops it.
  Node* popup = Node::create();
  popup->setCascadeOpacityEnabled(true);
  popup->setCascadeColorEnabled(true);
  popup->setOpacity(100);
  popup->setColor(Color3B(0, 255, 255));
  Node* late = Node::create();
  popup->addChild(late);
  // The child was added after the popup's values were set, so adding it has to apply them.
  EXPECT_EQ(late->getDisplayedOpacity(), 100);
  EXPECT_EQ(late->getDisplayedColor(), Color3B(0, 255, 255));

  late->setCascadeOpacityEnabled(true);
  Node* grandchild = Node::create();
  late->addChild(grandchild);
  late->setOpacity(51);  // 100 * 51 / 255 = 20 for `late`, and the same for its child
  EXPECT_EQ(late->getDisplayedOpacity(), 20);
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 20);
  EXPECT_EQ(grandchild->getDisplayedColor(), Color3B::WHITE);  // `late` does not cascade colour

  late->setCascadeOpacityEnabled(false);
  // Turning the cascade off must push fresh values down straight away: the grandchild goes back to
  // its own 255.
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
  popup->setOpacity(255);
  // With the popup at 255 the product is 255 * 51 / 255, so the child shows its own 51 again.
  EXPECT_EQ(late->getDisplayedOpacity(), 51);
}

TEST_F(EngineCoreTest, FlippedXIsKeptAndLeavesTheBoxAlone) {
  Node* node = Node::create();
  node->setContentSize(Size(40, 20));
  node->setPosition(10, 10);
  const Rect box = node->getBoundingBox();
  node->setFlippedX(true);
  EXPECT_TRUE(node->isFlippedX());
  EXPECT_FALSE(node->isFlippedY());
  EXPECT_EQ(node->getBoundingBox(), box);
  // A flip does not mirror the coordinate space: local (1, 2) is still just moved by the position
  // (10, 10).
  EXPECT_TRUE(node->convertToWorldSpace(Vec2(1, 2)).fuzzyEquals(Vec2(11, 12), 1e-5f));
}

TEST_F(EngineCoreTest, BoundingBoxIsInParentSpace) {
  Node* node = Node::create();
  node->setContentSize(Size(40, 20));
  node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  node->setPosition(100, 100);
  node->setScale(2.0f);
  // Scale 2 makes the 40x20 node 80x40. Centred on (100, 100), its lower left corner is (100 - 40,
  // 100 - 20) = (60, 80).
  EXPECT_EQ(node->getBoundingBox(), Rect(60, 80, 80, 40));
  // The lower left corner itself belongs to the box; one unit further left is outside.
  EXPECT_TRUE(node->getBoundingBox().containsPoint(Vec2(60, 80)));
  EXPECT_FALSE(node->getBoundingBox().containsPoint(Vec2(59, 80)));
}
