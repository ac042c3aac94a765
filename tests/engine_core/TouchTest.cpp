// TouchTest.cpp - touch routing: topmost first, swallowing, visibility, claimed touches, the back key.
#include "EngineFixture.h"
#include "support/SceneDriver.h"

using namespace engine;
using enginetest::EngineCoreTest;
using testsupport::SceneDriver;

namespace {

using Phase = EventDispatcher::TouchPhase;

// A square node that takes touches inside its box and notes them under its name.
Node* addButton(Node* parent, const std::string& name, int z, const Rect& box, std::vector<std::string>* log,
                bool swallow = true) {
  Node* button = Node::create();
  button->setName(name);
  button->setPosition(box.origin);
  button->setContentSize(box.size);
  parent->addChild(button, z);
  auto* listener = EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(swallow);
  listener->onTouchBegan = [button, log](Touch* touch, Event*) {
    // The point is compared in the button's own space, so the box starts at zero wherever the
    // parent sits: a child at 10,10 touched at 20,20 tests the point 10,10.
    const Vec2 p = button->convertToNodeSpace(touch->getLocation());
    // Refusing leaves the touch free for the next listener, and this one then hears nothing of its
    // move or end.
    if (!Rect(Vec2::ZERO, button->getContentSize()).containsPoint(p)) return false;
    log->push_back(button->getName() + ":began");
    return true;
  };
  listener->onTouchMoved = [button, log](Touch*, Event*) { log->push_back(button->getName() + ":moved"); };
  listener->onTouchEnded = [button, log](Touch*, Event*) { log->push_back(button->getName() + ":ended"); };
  listener->onTouchCancelled = [button, log](Touch*, Event*) {
    log->push_back(button->getName() + ":cancelled");
  };
  // Ties the listener to the button, so its turn follows the button's place in the drawing order
  // and it goes when the button goes.
  button->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, button);
  return button;
}

}  // namespace

TEST_F(EngineCoreTest, TouchRoutingTable) {
  struct Case {
    const char* name;
    // Fills an empty scene for one row; the buttons write to the log it is given.
    std::function<void(Scene*, std::vector<std::string>*)> build;
    Vec2 at;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"higher z wins over earlier sibling",
       [](Scene* s, auto* log) {
         // Added first on purpose: if only the order of adding counted, "bottom" would get the
         // touch.
         addButton(s, "top", 2, Rect(0, 0, 100, 100), log);
         addButton(s, "bottom", 1, Rect(0, 0, 100, 100), log);
       },
       {50, 50},
       {"top:began", "top:ended"}},
      {"equal z: the later added is on top",
       [](Scene* s, auto* log) {
         addButton(s, "first", 0, Rect(0, 0, 100, 100), log);
         addButton(s, "second", 0, Rect(0, 0, 100, 100), log);
       },
       {50, 50},
       {"second:began", "second:ended"}},
      {"child above its parent",
       [](Scene* s, auto* log) {
         Node* panel = addButton(s, "panel", 0, Rect(0, 0, 200, 200), log);
         addButton(panel, "child", 0, Rect(10, 10, 50, 50), log);
       },
       {20, 20},
       {"child:began", "child:ended"}},
      {"a child at z -1 is drawn under its parent, so the parent goes first",
       [](Scene* s, auto* log) {
         Node* panel = addButton(s, "panel", 0, Rect(0, 0, 200, 200), log);
         addButton(panel, "shadow", -1, Rect(10, 10, 50, 50), log);
       },
       {20, 20},
       {"panel:began", "panel:ended"}},
      {"a layer's own buttons above its full-screen lock at z -1",
       [](Scene* s, auto* log) {
         // All three boxes contain 650,420, as "ok" spans 600 to 700 by 400 to 450. "behind" is
         // added last but sits at z 0 under the layer's 100, so the layer's whole tree is asked
         // before it.
         Layer* layer = Layer::create();
         s->addChild(layer, 100);
         addButton(layer, "ok", 0, Rect(600, 400, 100, 50), log);
         addButton(layer, "lock", -1, Rect(0, 0, 1331, 900), log);
         addButton(s, "behind", 0, Rect(0, 0, 1331, 900), log);
       },
       {650, 420},
       {"ok:began", "ok:ended"}},
      {"the lock swallows what misses the buttons",
       [](Scene* s, auto* log) {
         // The same tree touched at 10,10, outside "ok". That button refuses without a log entry,
         // the lock takes the touch, and an entry from "behind" would mean the lock had let it
         // through.
         Layer* layer = Layer::create();
         s->addChild(layer, 100);
         addButton(layer, "ok", 0, Rect(600, 400, 100, 50), log);
         addButton(layer, "lock", -1, Rect(0, 0, 1331, 900), log);
         addButton(s, "behind", 0, Rect(0, 0, 1331, 900), log);
       },
       {10, 10},
       {"lock:began", "lock:ended"}},
      {"a hidden lock lets the touch through",
       [](Scene* s, auto* log) {
         Layer* layer = Layer::create();
         s->addChild(layer, 100);
         addButton(layer, "lock", -1, Rect(0, 0, 1331, 900), log)->setVisible(false);
         addButton(s, "behind", 0, Rect(0, 0, 1331, 900), log);
       },
       {10, 10},
       {"behind:began", "behind:ended"}},
      {"a hidden ancestor hides the button",
       [](Scene* s, auto* log) {
         // The hidden node is the button's grandparent, and the button's own flag stays visible.
         // At z 5 the tree would be asked before "under", so the test fails unless the whole chain
         // of ancestors is looked at.
         Node* hiddenPanel = Node::create();
         hiddenPanel->setVisible(false);
         s->addChild(hiddenPanel, 5);
         Node* inner = Node::create();
         hiddenPanel->addChild(inner);
         addButton(inner, "inside", 0, Rect(0, 0, 100, 100), log);
         addButton(s, "under", 0, Rect(0, 0, 100, 100), log);
       },
       {50, 50},
       {"under:began", "under:ended"}},
      {"not swallowing passes it on",
       [](Scene* s, auto* log) {
         addButton(s, "bottom", 0, Rect(0, 0, 100, 100), log);
         // Both buttons claim the touch, so both get its end, in the order in which they took it.
         addButton(s, "top", 1, Rect(0, 0, 100, 100), log, false);
       },
       {50, 50},
       {"top:began", "bottom:began", "top:ended", "bottom:ended"}},
      {"global z lifts a deep node above a higher sibling tree",
       [](Scene* s, auto* log) {
         Node* low = Node::create();
         s->addChild(low, 0);
         // Set after the listener was registered, so the dispatcher has to go by the value at the
         // time of the touch and not the one at registration.
         addButton(low, "deep", 0, Rect(0, 0, 100, 100), log)->setGlobalZOrder(100);
         addButton(s, "high", 10, Rect(0, 0, 100, 100), log);
       },
       {50, 50},
       {"deep:began", "deep:ended"}},
      {"a miss reaches nobody",
       [](Scene* s, auto* log) { addButton(s, "b", 0, Rect(0, 0, 100, 100), log); },
       {500, 500},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the buttons of the row before, whose listeners still point at that row's log, which
    // no longer exists.
    director()->resetForTests();
    Scene* scene = runScene();
    std::vector<std::string> log;
    c.build(scene, &log);
    SceneDriver::tapAt(c.at);
    EXPECT_EQ(log, c.expected);
  }
}

TEST_F(EngineCoreTest, MovedAndEndedGoToTheListenerThatTookTheTouchEvenIfItWasHidden) {
  Scene* scene = runScene();
  std::vector<std::string> log;
  Node* a = addButton(scene, "a", 0, Rect(0, 0, 100, 100), &log);
  addButton(scene, "b", 0, Rect(200, 0, 100, 100), &log);
  EventDispatcher* d = director()->getEventDispatcher();
  EXPECT_TRUE(d->dispatchTouch(Phase::BEGAN, Vec2(50, 50), 1));
  a->setVisible(false);
  // This point lies inside "b", which spans 200 to 300, but the claim decides and not the
  // position: "a" hears of the move and "b" logs nothing.
  d->dispatchTouch(Phase::MOVED, Vec2(250, 50), 1);
  // Ends the claim just as a normal end would, which is why the id is unknown on the next line.
  d->dispatchTouch(Phase::CANCELLED, Vec2(250, 50), 1);
  d->dispatchTouch(Phase::ENDED, Vec2(250, 50), 1);  // unknown by now: dropped
  EXPECT_EQ(log, (std::vector<std::string>{"a:began", "a:moved", "a:cancelled"}));
}

TEST_F(EngineCoreTest, ATouchIdThatBeginsAgainDropsTheOldClaim) {
  Scene* scene = runScene();
  std::vector<std::string> log;
  Node* a = addButton(scene, "a", 0, Rect(0, 0, 100, 100), &log);
  addButton(scene, "b", 0, Rect(200, 0, 100, 100), &log);
  EventDispatcher* d = director()->getEventDispatcher();
  d->dispatchTouch(Phase::BEGAN, Vec2(50, 50), 3);
  a->setVisible(false);  // its ended never comes
  // The same id begins again with the first claim still open. "a" gets neither an end nor a cancel
  // for it, and the claim passes to "b".
  d->dispatchTouch(Phase::BEGAN, Vec2(250, 50), 3);
  d->dispatchTouch(Phase::MOVED, Vec2(260, 50), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"a:began", "b:began", "b:moved"}));
}

TEST_F(EngineCoreTest, AButtonMayRemoveItsNodeInsideItsTouchHandler) {
  Scene* scene = runScene();
  Node* button = Node::create();
  scene->addChild(button);
  WeakRef<Node> weak = button;
  auto* listener = EventListenerTouchOneByOne::create();
  // Accepts every touch without a box test, so the tap works although the node was given no size.
  listener->onTouchBegan = [](Touch*, Event*) { return true; };
  listener->onTouchEnded = [button](Touch*, Event*) {
    // Takes away the node, and with it the listener whose handler is running at this moment, so
    // both have to last until the handler returns.
    button->removeFromParent();
    button->setVisible(false);  // alive until the handler returns
  };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, button);
  SceneDriver::tapAt(Vec2(1, 1));
  step();  // the pool held the new node's first reference
  EXPECT_FALSE(weak);
  SceneDriver::tapAt(Vec2(1, 1));  // the listener went with its node
}

TEST_F(EngineCoreTest, NodesOffStageTakeNoTouchesAndTheBackKeyReachesListeners) {
  Scene* scene = runScene();
  std::vector<std::string> log;
  Node* offStage = Node::create();
  // No parent holds this node, so the test keeps a reference of its own while the tap goes out.
  offStage->retain();
  addButton(offStage, "off", 0, Rect(0, 0, 100, 100), &log);
  SceneDriver::tapAt(Vec2(50, 50));
  EXPECT_TRUE(log.empty());
  offStage->release();

  std::vector<KeyCode> keys;
  auto* keyboard = EventListenerKeyboard::create();
  keyboard->onKeyReleased = [&](KeyCode k, Event*) { keys.push_back(k); };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyboard, scene);
  // The last argument marks a release and not a press, so the released handler is the one that
  // hears it.
  director()->getEventDispatcher()->dispatchKey(KeyCode::KEY_BACK, false);
  EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::KEY_BACK}));
}

TEST_F(EngineCoreTest, AHandlerThatClosesAPopupKeepsTheTouchFromTheNodesBelowIt) {
  Scene* scene = runScene();
  std::vector<std::string> log;
  Node* popup = Node::create();
  scene->addChild(popup, 10);
  // The close button does not swallow, so after it a touch would normally go on to the panel at z
  // -1, which does, and never get as far as the menu.
  Node* close = addButton(popup, "close", 0, Rect(0, 0, 100, 100), &log, false);
  addButton(popup, "panel", -1, Rect(0, 0, 400, 400), &log);
  addButton(scene, "menu", 0, Rect(0, 0, 400, 400), &log);
  // Tapping the close button (not swallowing) removes the popup: its panel must not get the touch.
  auto* closer = EventListenerTouchOneByOne::create();
  // A second listener on the same node. The expected log has no "close:began", so this one must be
  // served first, and removing the popup must silence the button's other listener along with the
  // panel's.
  closer->onTouchBegan = [popup](Touch*, Event*) {
    popup->removeFromParent();
    // Leaves the touch unclaimed, so it travels on to the menu, the only button still on stage.
    return false;
  };
  director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(closer, close);
  // The centre is worked out while the popup is still in place; the result is true because the
  // menu takes the touch.
  EXPECT_TRUE(director()->getEventDispatcher()->tap(EventDispatcher::worldCenterOf(close)));
  EXPECT_EQ(log, (std::vector<std::string>{"menu:began", "menu:ended"}));
}
