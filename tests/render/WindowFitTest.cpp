// WindowFitTest.cpp - the game's view in a shown window resized as a player drags it (800 x 600,
// 600 x 900, 1600 x 900 and back): a click lands where the button is drawn, every button of the main
// menu stays on screen, and a level built at any size has the same layout; and the menu's scrolling
// hills join without a seam. Each frame is kept as window_fit_<screen>_<w>x<h>.png (and
// window_fit_hills_<s>s.png) in the build tree to be looked at.
#include <SDL.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "LookFixture.h"
#include "classic/ClassicGameScene.h"
#include "menus/MainMenuScene.h"

using namespace engine;

namespace {

struct WindowSize {
  int width, height;
};
constexpr WindowSize kSizes[] = {{800, 600}, {600, 900}, {1600, 900}, {1331, 900}};

std::string sizeName(const WindowSize& size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

bool shownInTree(const Node* node) {
  for (; node != nullptr; node = node->getParent())
    if (!node->isVisible()) return false;
  return true;
}

// Every shown widget that takes touches but a list: its rows scroll out of sight by design (and the
// leaderboard's view reaches past the left edge by its layout).
void collectButtons(Node* node, std::vector<ui::Widget*>& out) {
  if (dynamic_cast<ui::ScrollView*>(node) != nullptr) return;
  auto* widget = dynamic_cast<ui::Widget*>(node);
  if (widget != nullptr && widget->isTouchEnabled() && shownInTree(widget)) out.push_back(widget);
  for (Node* child : node->getChildren()) collectButtons(child, out);
}

class WindowFitTest : public WindowLookTest {
 protected:
  WindowOptions windowOptions() const override {
    WindowOptions options;
    options.shown = true;
    options.lightOffTutorialSeen = true;
    return options;
  }

  // Resizes the window as the window system does, and waits until the host has taken the new size.
  void resize(const WindowSize& size) {
    SDL_SetWindowSize(host().window(), size.width, size.height);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      host().pumpEvents();
      int w = 0, h = 0;
      SDL_GetWindowSize(host().window(), &w, &h);
      if (w == size.width && h == size.height && frameFollowsWindow(w, h)) {
        // As the window loop does every frame: the software GL takes the new buffer size at a swap.
        host().present();
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "the window did not take the size " << sizeName(size);
  }

  // The Director's frame was set for this window size (the host handled the size change).
  static bool frameFollowsWindow(int w, int h) {
    const Size frame = Director::getInstance()->getFrameSize();
    const bool fitsWidth = std::abs(frame.width - static_cast<float>(w)) < 0.5f;
    const bool fitsHeight = std::abs(frame.height - static_cast<float>(h)) < 0.5f;
    return (fitsWidth && frame.height <= h + 0.5f) || (fitsHeight && frame.width <= w + 0.5f);
  }

  // The frame drawn now (the whole window, bars included), kept as window_fit_<name>.png.
  Image drawAndKeep(const std::string& name) {
    step(testsupport::kFrameSeconds);
    Image image;
    EXPECT_TRUE(host().renderer()->readPixels(image));
    host().present();
    EXPECT_TRUE(image.saveToFile(std::string(VOQ_BINARY_DIR) + "/window_fit_" + name + ".png", true));
    return image;
  }

  // Every button of the running scene lies inside the part of the design area the frame shows.
  static void expectButtonsOnScreen(const std::string& screen) {
    Director* d = Director::getInstance();
    const Rect visible(d->getVisibleOrigin().x, d->getVisibleOrigin().y, d->getVisibleSize().width,
                       d->getVisibleSize().height);
    std::vector<ui::Widget*> buttons;
    collectButtons(running(), buttons);
    EXPECT_GT(buttons.size(), 5u) << screen;
    for (ui::Widget* button : buttons) {
      const Rect box = worldBox(button);
      const bool inside =
          box.getMinX() >= visible.getMinX() - 0.5f && box.getMaxX() <= visible.getMaxX() + 0.5f &&
          box.getMinY() >= visible.getMinY() - 0.5f && box.getMaxY() <= visible.getMaxY() + 0.5f;
      EXPECT_TRUE(inside) << screen << ": \"" << button->getName() << "\" at (" << box.origin.x << ", "
                          << box.origin.y << ") " << box.size.width << " x " << box.size.height
                          << " is not within the shown area (" << visible.origin.x << ", " << visible.origin.y
                          << ") " << visible.size.width << " x " << visible.size.height;
    }
  }

  ClassicGameScene* levelInPlay() {
    UserManager::getInstance()->setCurrentLevel(0);
    Director::getInstance()->replaceScene(ClassicGameScene::createScene());
    step(testsupport::kFrameSeconds);
    auto* scene = dynamic_cast<ClassicGameScene*>(running());
    EXPECT_NE(scene, nullptr);
    stepUntil([scene] { return scene != nullptr && scene->isTimerRunning(); }, 10.0);
    return scene;
  }

  void pushMouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = SDL_GetWindowID(host().window());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
};

// The box of the pixels of one colour, in window pixels (y down); empty when there are none.
Rect boxOfColour(const Image& image, int r, int g, int b) {
  int left = image.getWidth(), right = -1, top = image.getHeight(), bottom = -1;
  for (int y = 0; y < image.getHeight(); ++y)
    for (int x = 0; x < image.getWidth(); ++x) {
      const Rgba p = pixelAt(image, x, image.getHeight() - 1 - y);
      if (!near(p, r, g, b, 255, 8)) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  if (right < 0) return Rect();
  return Rect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left + 1),
              static_cast<float>(bottom - top + 1));
}

}  // namespace

TEST_F(WindowFitTest, AtEverySizeTheWholeDesignIsShownAndAClickLandsWhereTheButtonIsDrawn) {
  // Two buttons in opposite corners of the design area, where a cut view loses them first.
  Scene* scene = Scene::create();
  scene->addChild(LayerColor::create(Color4B(30, 30, 30, 255), 1331, 900));
  struct Corner {
    Rect design;
    Color4B colour;
    int clicks = 0;
  };
  Corner corners[] = {{Rect(1221, 10, 100, 60), Color4B(230, 20, 20, 255)},
                      {Rect(10, 830, 100, 60), Color4B(20, 200, 20, 255)}};
  for (Corner& corner : corners) {
    ui::Layout* button = ui::Layout::create();
    button->setContentSize(corner.design.size);
    button->setPosition(corner.design.origin);
    button->setTouchEnabled(true);
    button->addChild(LayerColor::create(corner.colour, corner.design.size.width, corner.design.size.height));
    int* clicks = &corner.clicks;
    button->addClickEventListener([clicks](Ref*) { ++*clicks; });
    scene->addChild(button);
  }
  Director::getInstance()->runWithScene(scene);

  for (const WindowSize& size : kSizes) {
    SCOPED_TRACE(sizeName(size));
    resize(size);
    const Image image = drawAndKeep("buttons_" + sizeName(size));
    ASSERT_EQ(image.getWidth(), size.width);
    // The design area scaled as a whole into the window, centred.
    const float scale = std::min(size.width / 1331.0f, size.height / 900.0f);
    const float left = (size.width - 1331 * scale) / 2, top = (size.height - 900 * scale) / 2;
    for (Corner& corner : corners) {
      const Rect drawn = boxOfColour(image, corner.colour.r, corner.colour.g, corner.colour.b);
      const Rect& d = corner.design;
      EXPECT_NEAR(drawn.origin.x, left + d.getMinX() * scale, 2.0f);
      EXPECT_NEAR(drawn.origin.y, top + (900 - d.getMaxY()) * scale, 2.0f);
      EXPECT_NEAR(drawn.size.width, d.size.width * scale, 2.0f);
      EXPECT_NEAR(drawn.size.height, d.size.height * scale, 2.0f);
      if (drawn.size.width < 4) continue;
      // A click in the middle of what is drawn, and one just outside it.
      const int clicksBefore = corner.clicks;
      const int x = static_cast<int>(drawn.getMidX()), y = static_cast<int>(drawn.getMidY());
      pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
      pushMouse(SDL_MOUSEBUTTONUP, x, y);
      const int outside = static_cast<int>(drawn.getMaxY()) + 3;
      pushMouse(SDL_MOUSEBUTTONDOWN, x, outside);
      pushMouse(SDL_MOUSEBUTTONUP, x, outside);
      host().pumpEvents();
      EXPECT_EQ(corner.clicks, clicksBefore + 1);
    }
    // The bars around the view stay the clear colour.
    if (left >= 2) {
      EXPECT_TRUE(near(pixelAt(image, 0, size.height / 2), 0, 0, 0, 0, 2));
    }
    if (top >= 2) {
      EXPECT_TRUE(near(pixelAt(image, size.width / 2, 0), 0, 0, 0, 0, 2));
    }
  }
}

TEST_F(WindowFitTest, EveryMainMenuButtonStaysOnScreenAfterEachResize) {
  Director::getInstance()->runWithScene(MainMenuScene::createScene());
  step(1.0);
  for (const WindowSize& size : kSizes) {
    SCOPED_TRACE(sizeName(size));
    resize(size);
    step(0.5);
    expectButtonsOnScreen("the menu built at the launch's size");
    // A menu made after the resize.
    Director::getInstance()->replaceScene(MainMenuScene::createScene());
    step(1.0);
    expectButtonsOnScreen("the menu built after the resize");
    drawAndKeep("menu_" + sizeName(size));
  }
}

TEST_F(WindowFitTest, ALevelHasOneLayoutWhateverTheWindowSizeWhenItWasBuilt) {
  const char* const kTopBar[] = {ClassicGameScene::kTimeBarBackground, ClassicGameScene::kScoreBackground,
                                 ClassicGameScene::kMoreButton,        ClassicGameScene::kLevelBadge,
                                 ClassicGameScene::kShuffleButton,     ClassicGameScene::kHintButton,
                                 ClassicGameScene::kAddingTimeButton};
  const auto layout = [&kTopBar] {
    std::vector<Rect> boxes;
    for (const char* name : kTopBar) {
      Node* node = running()->getDescendantByName(name);
      EXPECT_NE(node, nullptr) << name;
      boxes.push_back(node ? worldBox(node) : Rect());
    }
    return boxes;
  };
  ASSERT_NE(levelInPlay(), nullptr);
  const std::vector<Rect> atLaunchSize = layout();

  for (const WindowSize& size : kSizes) {
    SCOPED_TRACE(sizeName(size));
    resize(size);
    ASSERT_NE(levelInPlay(), nullptr);
    const Image image = drawAndKeep("level_" + sizeName(size));
    // Each item button is drawn where it stands, not cut off with the bars' colour.
    for (const char* item : {ClassicGameScene::kShuffleButton, ClassicGameScene::kHintButton,
                             ClassicGameScene::kAddingTimeButton}) {
      const Vec2 centre =
          host().worldToWindow(worldBox(running()->getDescendantByName(item)).origin + Vec2(20, 20));
      const Rgba p =
          pixelAt(image, static_cast<int>(centre.x), static_cast<int>(image.getHeight() - centre.y));
      EXPECT_GT(p.a, 200) << item << " " << ::show(p);
    }
    expectButtonsOnScreen("the level built after the resize");
    // The time bar keeps clear of the item buttons.
    const Rect bar = worldBox(running()->getDescendantByName(ClassicGameScene::kTimeBarBackground));
    for (const char* item : {ClassicGameScene::kShuffleButton, ClassicGameScene::kHintButton,
                             ClassicGameScene::kAddingTimeButton})
      EXPECT_FALSE(bar.intersectsRect(worldBox(running()->getDescendantByName(item)))) << item;
    // Back to the launch's size: the level built at this size has the launch's layout.
    resize(kSizes[3]);
    step(0.2);
    const std::vector<Rect> now = layout();
    for (size_t i = 0; i < now.size(); ++i) {
      EXPECT_NEAR(now[i].origin.x, atLaunchSize[i].origin.x, 0.5f) << kTopBar[i];
      EXPECT_NEAR(now[i].origin.y, atLaunchSize[i].origin.y, 0.5f) << kTopBar[i];
      EXPECT_NEAR(now[i].size.width, atLaunchSize[i].size.width, 0.5f) << kTopBar[i];
    }
  }
}

namespace {

// The top of the hill of colour (r, g, b) in each window column, in pixels from the top; -1 where
// the column does not show it.
std::vector<int> hillLine(const Image& image, int r, int g, int b, int tolerance) {
  std::vector<int> line(static_cast<size_t>(image.getWidth()), -1);
  for (int x = 0; x < image.getWidth(); ++x)
    for (int y = 0; y < image.getHeight(); ++y)
      if (near(pixelAt(image, x, image.getHeight() - 1 - y), r, g, b, 255, tolerance)) {
        line[static_cast<size_t>(x)] = y;
        break;
      }
  return line;
}

}  // namespace

TEST_F(WindowFitTest, TheMenusScrollingHillsJoinWithoutASeam) {
  Director::getInstance()->runWithScene(MainMenuScene::createScene());
  step(testsupport::kFrameSeconds);
  // Only the two background strips are drawn: no panel, button, glow point or butterfly over the
  // hills (the menu adds some as it runs).
  const auto onlyTheStrips = [] {
    for (Node* child : running()->getChildren()) {
      const bool strip = child->getLocalZOrder() == MainMenuScene::kBackgroundZ &&
                         dynamic_cast<Sprite*>(child) != nullptr && child->getContentSize().width > 1000 &&
                         !child->getChildren().empty();
      child->setVisible(strip);
      if (!strip) continue;
      for (Node* part : child->getChildren()) {
        part->setVisible(dynamic_cast<Sprite*>(part) != nullptr && part->getContentSize().width > 1000);
        for (Node* butterfly : part->getChildren()) butterfly->setVisible(false);
      }
    }
  };
  // One background width passes every 15 s; over a whole turn each seam crosses the screen.
  for (double t = 0; t < 62; t += 1.5) {
    SCOPED_TRACE("after " + std::to_string(t) + " s");
    Director::getInstance()->mainLoop(t == 0 ? 0.0f : 1.5f);
    onlyTheStrips();
    const Image image = drawAndKeep("hills_" + std::to_string(static_cast<int>(t * 10)) + "ds");
    struct Hill {
      const char* name;
      int r, g, b, tolerance;
    };
    for (const Hill& hill : {Hill{"far", 0x8f, 0xd4, 0x6a, 6}, Hill{"near", 0x6c, 0xc6, 0x44, 30}}) {
      const std::vector<int> line = hillLine(image, hill.r, hill.g, hill.b, hill.tolerance);
      int worstStep = 0, worstAt = 0, worstBend = 0, bendAt = 0;
      for (size_t x = 4; x + 4 < line.size(); ++x) {
        if (line[x] < 0 || line[x + 1] < 0 || line[x - 4] < 0 || line[x + 4] < 0) continue;
        const int stepUp = std::abs(line[x + 1] - line[x]);
        if (stepUp > worstStep) worstStep = stepUp, worstAt = static_cast<int>(x);
        const int bend = std::abs((line[x + 4] - line[x]) - (line[x] - line[x - 4]));
        if (bend > worstBend) worstBend = bend, bendAt = static_cast<int>(x);
      }
      EXPECT_LE(worstStep, 1) << hill.name << " hill steps at x = " << worstAt;
      EXPECT_LE(worstBend, 2) << hill.name << " hill bends at x = " << bendAt;
    }
  }
}
