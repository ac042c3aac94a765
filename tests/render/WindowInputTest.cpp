// WindowInputTest.cpp - window events as SDL delivers them, through the host: a mouse press and
// release over a button clicks it once, Escape reaches the back-key listener, text goes to the edit
// box being edited, focus loss and minimising send the application to the background and back.
#include <SDL.h>

#include "RenderFixture.h"
#include "ui/BaseScene.h"

using namespace engine;

namespace {

// Mouse, key and window events built by the helpers below carry this id, as SDL's own events do;
// the text event in the edit box test sets none.
Uint32 windowId(desktop::WindowHost& host) { return SDL_GetWindowID(host.window()); }

// Window pixels (y down) of a design point.
SDL_Point framePoint(const desktop::WindowHost& host, const Vec2& world) {
  const Vec2 p = host.worldToWindow(world);
  // The casts drop the fraction, so a point inside the window lands on the pixel that contains it.
  return SDL_Point{static_cast<int>(p.x), static_cast<int>(p.y)};
}

// Only queues the event. Nothing reaches the scene until the host's pumpEvents() runs, so a test
// can line up a whole gesture and have it delivered in order.
void pushMouse(desktop::WindowHost& host, Uint32 type, const Vec2& world) {
  SDL_Event e{};
  e.type = type;
  const SDL_Point p = framePoint(host, world);
  // SDL_Event is a union, so only the member that belongs to the type is filled in.
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = windowId(host);
    e.motion.x = p.x;
    e.motion.y = p.y;
  } else {
    e.button.windowID = windowId(host);
    e.button.button = SDL_BUTTON_LEFT;
    // Any type other than motion ends up here, and all but a button press count as a release.
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = p.x;
    e.button.y = p.y;
  }
  SDL_PushEvent(&e);
}

// The key is named by its keycode alone; scancode and modifiers are not filled in, so the tests
// rely on the host going by keysym.sym.
void pushKey(desktop::WindowHost& host, Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.type = type;
  e.key.windowID = windowId(host);
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

// Focus and minimise changes share the one type SDL_WINDOWEVENT; which change it is stands in
// window.event.
void pushWindowEvent(desktop::WindowHost& host, Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = windowId(host);
  e.window.event = event;
  SDL_PushEvent(&e);
}

// A game scene whose back action only counts.
class CountingBackScene : public BaseScene {
 public:
  static CountingBackScene* create() {
    auto* scene = new (std::nothrow) CountingBackScene();
    return initOrNull(scene, scene != nullptr && scene->init("CountingBackScene", false));
  }
  // Does not call the base class, so the scene stays in place and its counter can still be read
  // after the back action.
  void onBack(Ref*) override { ++backs; }
  int backs = 0;
};

// Takes over the stopping and starting of the animation that the host does itself when there is no
// application. Nothing hands the object to the host: it takes effect by being constructed.
class RecordingApp : public Application {
 public:
  int background = 0, foreground = 0;
  void applicationDidEnterBackground() override {
    ++background;
    Director::getInstance()->stopAnimation();
  }
  void applicationWillEnterForeground() override {
    ++foreground;
    Director::getInstance()->startAnimation();
  }
};

}  // namespace

// The button is 200 by 80 at (500, 400), so (600, 440) is the middle of the box reaching to (700,
// 480), and the small move to (605, 442) stays inside it.
TEST_F(RenderTest, MousePressAndReleaseOverAButtonClickItOnce) {
  Scene* scene = Scene::create();
  ui::Layout* button = ui::Layout::create();
  button->setContentSize(Size(200, 80));
  button->setPosition(Vec2(500, 400));
  button->setTouchEnabled(true);
  int clicks = 0;
  button->addClickEventListener([&clicks](Ref*) { ++clicks; });
  scene->addChild(button);
  Director::getInstance()->runWithScene(scene);
  // One pass with no time elapsed, so that the scene is running before input arrives. The other
  // tests do the same.
  Director::getInstance()->mainLoop(0);

  pushMouse(*host_, SDL_MOUSEBUTTONDOWN, Vec2(600, 440));
  pushMouse(*host_, SDL_MOUSEMOTION, Vec2(605, 442));
  pushMouse(*host_, SDL_MOUSEBUTTONUP, Vec2(605, 442));
  // One call works through all three queued events, so the count can be read straight after it.
  ASSERT_TRUE(host_->pumpEvents());
  EXPECT_EQ(clicks, 1);
  // A press outside and a release inside is no click.
  pushMouse(*host_, SDL_MOUSEBUTTONDOWN, Vec2(100, 100));
  pushMouse(*host_, SDL_MOUSEBUTTONUP, Vec2(600, 440));
  host_->pumpEvents();
  // The count still holds the click of the first gesture; 2 would mean that the second one clicked
  // as well.
  EXPECT_EQ(clicks, 1);
}

// The listener records every key it is given, with true for a press and false for a release. The
// letter pushed last must leave no entry, which is why two are expected and not three.
TEST_F(RenderTest, EscapeIsTheBackKey) {
  Scene* scene = Scene::create();
  std::vector<std::pair<KeyCode, bool>> keys;
  auto* listener = EventListenerKeyboard::create();
  listener->onKeyPressed = [&keys](KeyCode key, Event*) { keys.emplace_back(key, true); };
  listener->onKeyReleased = [&keys](KeyCode key, Event*) { keys.emplace_back(key, false); };
  scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
  Director::getInstance()->runWithScene(scene);
  Director::getInstance()->mainLoop(0);

  pushKey(*host_, SDL_KEYDOWN, SDLK_ESCAPE);
  pushKey(*host_, SDL_KEYUP, SDLK_ESCAPE);
  pushKey(*host_, SDL_KEYDOWN, SDLK_a);
  host_->pumpEvents();
  // Stops the test on a wrong size, since both entries are read next.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], std::make_pair(KeyCode::KEY_BACK, true));
  EXPECT_EQ(keys[1], std::make_pair(KeyCode::KEY_BACK, false));
}

// One press of Escape is one back action of the running game scene.
TEST_F(RenderTest, EscapeRunsTheGameScenesBackActionOncePerPress) {
  CountingBackScene* scene = CountingBackScene::create();
  ASSERT_NE(scene, nullptr);
  Director::getInstance()->runWithScene(scene);
  Director::getInstance()->mainLoop(0);

  pushKey(*host_, SDL_KEYDOWN, SDLK_ESCAPE);
  // Press and release are pumped separately so that the counter can be checked between them: 0
  // after the press, 1 after the release. The letter's own press and release add nothing.
  host_->pumpEvents();
  EXPECT_EQ(scene->backs, 0) << "on release, not on press";
  pushKey(*host_, SDL_KEYUP, SDLK_ESCAPE);
  pushKey(*host_, SDL_KEYDOWN, SDLK_a);
  pushKey(*host_, SDL_KEYUP, SDLK_a);
  host_->pumpEvents();
  EXPECT_EQ(scene->backs, 1);
}

TEST_F(RenderTest, TypedTextGoesToTheEditBoxBeingEdited) {
  Scene* scene = Scene::create();
  ui::EditBox* box = ui::EditBox::create(Size(300, 50), "");
  ASSERT_NE(box, nullptr);
  scene->addChild(box);
  Director::getInstance()->runWithScene(scene);
  Director::getInstance()->mainLoop(0);

  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // SDL delivers typed text as UTF-8 in a fixed array inside the event; the size argument keeps
  // the copy within it.
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "Việt");
  SDL_PushEvent(&text);
  host_->pumpEvents();
  EXPECT_EQ(box->getText(), "");  // not editing yet

  box->openKeyboard();
  // SDL_PushEvent copies the event, so the same one can be sent again. Had the first copy reached
  // the box, the text would now be there twice.
  SDL_PushEvent(&text);
  pushKey(*host_, SDL_KEYDOWN, SDLK_BACKSPACE);
  host_->pumpEvents();
  // Backspace takes off the final t and leaves the multi-byte letter before it whole.
  EXPECT_EQ(box->getText(), "Việ");
  pushKey(*host_, SDL_KEYDOWN, SDLK_RETURN);
  host_->pumpEvents();
  EXPECT_FALSE(box->isEditing());
  // Return ends editing in both places that know of it: the box's own flag and the class-wide
  // pointer to the box being edited.
  EXPECT_EQ(ui::EditBox::getEditingBox(), nullptr);
}

TEST_F(RenderTest, FocusLossAndMinimiseGoToTheBackground) {
  Director* director = Director::getInstance();
  director->runWithScene(Scene::create());
  director->mainLoop(0);
  {
    SCOPED_TRACE("no application: the host stops and starts the animation itself");
    pushWindowEvent(*host_, SDL_WINDOWEVENT_FOCUS_LOST);
    host_->pumpEvents();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_TRUE(host_->isInBackground());
    pushWindowEvent(*host_, SDL_WINDOWEVENT_FOCUS_GAINED);
    host_->pumpEvents();
    // Being back in the foreground here matters for the next block, which counts its changes from
    // that state.
    EXPECT_TRUE(director->isAnimating());
  }
  {
    SCOPED_TRACE("the application's own hooks, once per change");
    RecordingApp app;
    pushWindowEvent(*host_, SDL_WINDOWEVENT_FOCUS_LOST);
    // Losing focus and being minimised are two events but one move to the background, so the hook
    // must run once.
    pushWindowEvent(*host_, SDL_WINDOWEVENT_MINIMIZED);
    host_->pumpEvents();
    EXPECT_EQ(app.background, 1);
    EXPECT_FALSE(director->isAnimating());
    EXPECT_TRUE(host_->isDrawingPaused());
    const uint64_t drawn = director->getRenderer()->getFramesRendered();
    // The hook has stopped the animation. Starting it by hand leaves the paused drawing as the
    // reason why the frame count does not move.
    director->startAnimation();
    director->mainLoop(0.016f);
    EXPECT_EQ(director->getRenderer()->getFramesRendered(), drawn);  // no area: nothing drawn
    // The way back also takes two events and must count as one return to the foreground.
    pushWindowEvent(*host_, SDL_WINDOWEVENT_RESTORED);
    pushWindowEvent(*host_, SDL_WINDOWEVENT_FOCUS_GAINED);
    host_->pumpEvents();
    EXPECT_EQ(app.foreground, 1);
    EXPECT_TRUE(director->isAnimating());
    EXPECT_FALSE(host_->isDrawingPaused());
  }
}
