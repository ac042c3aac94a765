// WindowHost.h - the SDL2 window with its OpenGL context and the GL renderer, and the mapping of
// window events to the engine: mouse to touches (one id), Escape to the back key, text input to the
// edit box being edited, focus loss / minimise to the background and back. The game's view keeps the
// design's shape in a window of any size (letterboxed, see ViewFit.h): the Director's frame is the
// view, so every screen shows all of its design area and a click lands where it is drawn. The loop
// itself is the caller's (see runWindowLoop).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desktop/ViewFit.h"
#include "engine/base/Geometry.h"
#include "engine/platform/Application.h"
#include "engine/render/GLRenderer.h"
#include "engine/scene/DesignSize.h"
#include "engine/scene/EventDispatcher.h"

union SDL_Event;
struct SDL_Window;

namespace desktop {

class WindowHost {
 public:
  struct Config {
    std::string title = "Quillborne";
    int designWidth = static_cast<int>(engine::kDesignWidth);
    int designHeight = static_cast<int>(engine::kDesignHeight);
    bool hidden = false;        // tests: a window that is never shown
    engine::GLContextAttrs gl;  // what the application asked for
  };

  // Null (and `error` says why) when there is no display or no usable GL 2.1 context.
  static std::unique_ptr<WindowHost> open(const Config& config, std::string& error);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Handles every pending window event; false once the window was closed.
  bool pumpEvents();
  // One event, as pumpEvents handles it (tests push their own).
  void handleEvent(const SDL_Event& event);
  // Shows the drawn frame.
  void present();
  bool isClosed() const { return closed_; }
  // True while the window has no area to draw on (minimised to zero size).
  bool isDrawingPaused() const { return drawingPaused_; }
  bool isInBackground() const { return background_; }

  // The GL renderer is owned by the Director; this is a view of it.
  engine::GLRenderer* renderer() const { return renderer_; }
  SDL_Window* window() const { return window_; }
  // The last drawn frame (call before present) as a PNG.
  bool saveScreenshot(const std::string& path) const;
  // Kept until the window goes (before its context): work the opening started that ends on its
  // own, not waited for before the first frame.
  void keepWhileOpen(std::shared_ptr<void> companion) { companions_.push_back(std::move(companion)); }

  // The view in the window, in window points (origin top-left, y down).
  const ViewRect& view() const { return view_; }
  // A window point to design coordinates, as a click there reaches the game.
  engine::Vec2 windowToWorld(float x, float y) const;
  // A design point to window points (y down), where it is drawn.
  engine::Vec2 worldToWindow(const engine::Vec2& world) const;

 private:
  static std::unique_ptr<WindowHost> openWindow(const Config& config, std::string& error);
  WindowHost() = default;
  void resized();
  void dispatchMouse(engine::EventDispatcher::TouchPhase phase, int x, int y);
  void enterBackground();
  void enterForeground();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  engine::GLRenderer* renderer_ = nullptr;
  engine::Size design_;
  ViewRect view_;
  bool closed_ = false;
  bool drawingPaused_ = false;
  bool background_ = false;
  bool mouseDown_ = false;
  bool presented_ = false;
  std::vector<std::shared_ptr<void>> companions_;
};

struct LoopOptions {
  double seconds = 0;  // 0: until the window closes
  std::string screenshot;
  bool frames = false;
};

// The frame loop in the window: events, Director::mainLoop(dt) at the animation interval, present.
// Writes the screenshot of the last frame and prints the figures when asked. Returns the exit code.
int runWindowLoop(WindowHost& host, const LoopOptions& options);

}  // namespace desktop
