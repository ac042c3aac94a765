// WindowHost.cpp - SDL2 window and context set-up, event mapping, and the paced window loop.
#include "desktop/WindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "desktop/FramePacer.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/FirstFrame.h"
#include "engine/platform/SystemAllocations.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/ui/EditBox.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#include <sanitizer/lsan_interface.h>

#include <cstring>
#endif

namespace desktop {
namespace {

// The X client libraries and the GL driver keep allocations for the life of the process (and are
// unloaded before the leak check can name them); what they allocate while the window comes and goes
// is theirs, not a leak of ours.
using WindowSystemAllocations = engine::SystemAllocations;

// Keeps the GL driver's libraries loaded to the end, so what they still hold at exit is reachable
// (and named) instead of reported as leaked from an unloaded module.
void pinDriverLibraries() {
#if defined(__SANITIZE_ADDRESS__)
  // Visits each loaded module and reopens the matching ones. RTLD_NOLOAD keeps this from loading
  // anything new, and RTLD_NODELETE makes the module stay mapped even after its users close it.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        // The main program is listed with an empty name, which is skipped.
        if (name && *name &&
            (std::strstr(name, "dri") || std::strstr(name, "gallium") || std::strstr(name, "GL") ||
             std::strstr(name, "LLVM") || std::strstr(name, "X11") || std::strstr(name, "xcb"))) {
          dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        }
        // A nonzero result would stop the walk at this module.
        return 0;
      },
      nullptr);
#endif
}

}  // namespace

// Wraps openWindow so that every failure path releases the first-frame hold in one place. Without
// that release, whatever waits for the first frame would go on waiting, as no present() will
// follow. A hidden window takes no hold.
std::unique_ptr<WindowHost> WindowHost::open(const Config& config, std::string& error) {
  [[maybe_unused]] const WindowSystemAllocations windowSystem;
  // The start's background loading waits for the first present (or for this opening to fail).
  if (!config.hidden) engine::holdUntilFirstFrame();
  std::unique_ptr<WindowHost> host = openWindow(config, error);
  if (!host) engine::firstFrameShown();
  return host;
}

std::unique_ptr<WindowHost> WindowHost::openWindow(const Config& config, std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display (") + SDL_GetError() + ")";
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before either.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  const engine::GLContextAttrs& gl = config.gl;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, gl.redBits);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, gl.greenBits);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, gl.blueBits);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, gl.alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, gl.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, gl.stencilBits);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, gl.multisamplingCount > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, gl.multisamplingCount);

  // The design size, scaled down to fit the screen.
  int width = config.designWidth, height = config.designHeight;
  SDL_Rect usable{0, 0, width, height};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    // The factor is at most 1, so the window is never enlarged beyond the design, and both sides
    // share it to keep the shape. A 720x1280 design on a usable 1920x1040 area gets min(1, 2.53,
    // 0.7475), which makes a window of 538x956.
    const double scale = std::min({1.0, 0.95 * usable.w / width, 0.92 * usable.h / height});
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
  }
  auto host = std::unique_ptr<WindowHost>(new WindowHost());
  host->design_ =
      engine::Size(static_cast<float>(config.designWidth), static_cast<float>(config.designHeight));
  const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (config.hidden ? SDL_WINDOW_HIDDEN : 0);
  host->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, flags);
  if (!host->window_) {
    // A display without those buffers: the renderer needs neither alpha nor depth in the frame.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    // Only alpha and depth are relaxed for the second attempt; the colour, stencil and multisample
    // requests stay as they were.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    host->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, flags);
  }
  if (!host->window_) {
    error = std::string("cannot open a window (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // SDL also makes the new context current on this thread, which the renderer's construction below
  // relies on.
  host->context_ = SDL_GL_CreateContext(host->window_);
  if (!host->context_) {
    error = std::string("no OpenGL 2.1 context (") + SDL_GetError() + ")";
    SDL_DestroyWindow(host->window_);
    // Cleared because the destructor still runs on this host when it goes out of scope, and it
    // would destroy the window again.
    host->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  pinDriverLibraries();
  // Vsync where the driver has it; the pacer keeps the interval either way.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);

  auto renderer = std::make_unique<engine::GLRenderer>();
  if (!renderer->isUsable()) {
    error = "the OpenGL context cannot run the renderer";
    SDL_GL_DeleteContext(host->context_);
    SDL_DestroyWindow(host->window_);
    host->context_ = nullptr;
    host->window_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // The Director takes ownership on the next line, so the plain pointer is saved first. The
  // destructor later compares it with the Director's renderer.
  host->renderer_ = renderer.get();
  engine::Director::getInstance()->setRenderer(std::move(renderer));
  // Works out the first view without waiting for a size event. It needs renderer_ set and the
  // renderer already handed to the Director.
  host->resized();
  SDL_StartTextInput();
  return host;
}

// Tears down in reverse order of dependence: companions first, then the renderer, the context and
// the window. The renderer is taken from the Director only if it is still the one installed here,
// so a replacement set by someone else is left alone.
WindowHost::~WindowHost() {
  [[maybe_unused]] const WindowSystemAllocations windowSystem;
  companions_.clear();
  engine::Director* director = engine::Director::getInstance();
  // The renderer holds GL objects of this context: it goes while the context is still current.
  if (renderer_ && director->getRenderer() == renderer_) director->setRenderer(nullptr);
  renderer_ = nullptr;
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Recomputes everything that depends on the window's size: whether drawing is paused, the view,
// the Director's frame and the GL viewport. It reads the current sizes from SDL instead of the
// event, so running it twice for one change is harmless. While paused it returns early and view_
// keeps its last usable value.
void WindowHost::resized() {
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  drawingPaused_ =
      w <= 0 || h <= 0 || dw <= 0 || dh <= 0 || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
  renderer_->setSuspended(drawingPaused_);
  if (drawingPaused_) return;
  // The frame keeps the design's shape, so the no-border policy shows the whole design area at any
  // window size and the scenes' visible area never changes; the bars are the clear colour.
  view_ = fitView(static_cast<float>(w), static_cast<float>(h), design_.width, design_.height);
  engine::Director::getInstance()->setFrameSize(engine::Size(view_.width, view_.height));
  renderer_->setDrawableSize(dw, dh);
  // Window points and drawable pixels differ on high-density displays, so each axis gets its own
  // ratio. The division is safe from zero because the paused case has already returned.
  const float px = static_cast<float>(dw) / static_cast<float>(w);
  const float py = static_cast<float>(dh) / static_cast<float>(h);
  const auto pixels = [](float v) { return static_cast<int>(std::lround(v)); };
  // GL counts y from the bottom, hence the flip. An 800x600 window with a 1600x1200 drawable and a
  // 400x600 design has its view at x 200, y 0, which becomes the viewport 400, 0, 800, 1200.
  renderer_->setViewport(pixels(view_.x * px), pixels((h - view_.y - view_.height) * py),
                         pixels(view_.width * px), pixels(view_.height * py));
}

// The Director's frame is the view, not the window, so the view's corner is subtracted first.
// Nothing is clamped: a point on a bar maps outside the frame.
engine::Vec2 WindowHost::windowToWorld(float x, float y) const {
  return engine::Director::getInstance()->convertFrameToWorld(engine::Vec2(x - view_.x, y - view_.y));
}

// Goes the opposite way to windowToWorld. The scaled design area is centred in the frame, so left
// and bottom are its margins and turn negative when it overflows. With a 400x600 frame at x 200, y
// 0 and an equal design at scale 1, the point (100, 50) lands at (300, 550).
engine::Vec2 WindowHost::worldToWindow(const engine::Vec2& world) const {
  const engine::Director* d = engine::Director::getInstance();
  const engine::Size frame = d->getFrameSize(), design = d->getDesignResolutionSize();
  const float left = (frame.width - design.width * d->getScaleX()) / 2;
  const float bottom = (frame.height - design.height * d->getScaleY()) / 2;
  return engine::Vec2(view_.x + left + world.x * d->getScaleX(),
                      view_.y + frame.height - (bottom + world.y * d->getScaleY()));
}

void WindowHost::dispatchMouse(engine::EventDispatcher::TouchPhase phase, int x, int y) {
  engine::Director::getInstance()->getEventDispatcher()->dispatchTouch(
      phase, windowToWorld(static_cast<float>(x), static_cast<float>(y)));
}

// Minimising can bring both a minimise and a focus-lost event; the flag lets only the first
// through, so the application is told once.
void WindowHost::enterBackground() {
  if (background_) return;
  background_ = true;
  // As on a phone: the application decides what going away means (it stops the animation).
  if (engine::Application* app = engine::Application::getInstance())
    app->applicationDidEnterBackground();
  else
    engine::Director::getInstance()->stopAnimation();
}

// Does nothing unless enterBackground ran before, so the two notifications strictly alternate even
// when restore and focus-gained both arrive.
void WindowHost::enterForeground() {
  if (!background_) return;
  background_ = false;
  if (engine::Application* app = engine::Application::getInstance())
    app->applicationWillEnterForeground();
  else
    engine::Director::getInstance()->startAnimation();
}

// Empties the whole queue even after a close event, and closed_ is never set back, so every later
// call returns false too.
bool WindowHost::pumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event);
  return !closed_;
}

void WindowHost::handleEvent(const SDL_Event& event) {
  engine::Director* director = engine::Director::getInstance();
  engine::EventDispatcher* dispatcher = director->getEventDispatcher();
  using Phase = engine::EventDispatcher::TouchPhase;
  switch (event.type) {
    case SDL_QUIT:
      closed_ = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          closed_ = true;
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          resized();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          // Pauses at once without asking for the sizes, since a minimised window may still report
          // its old ones. The resized() call on restore lifts the pause.
          drawingPaused_ = true;
          renderer_->setSuspended(true);
          enterBackground();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          enterBackground();
          break;
        case SDL_WINDOWEVENT_RESTORED:
          // The view and the renderer are brought back before the application is told to resume.
          resized();
          enterForeground();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          enterForeground();
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // SDL can synthesise mouse events from touches, and these are ignored. A second press while
      // one is held is dropped too, so the game sees one touch at a time.
      if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID || mouseDown_)
        break;
      mouseDown_ = true;
      dispatchMouse(Phase::BEGAN, event.button.x, event.button.y);
      break;
    case SDL_MOUSEMOTION:
      // Motion without a held button is hovering, which has no counterpart among touches.
      if (!mouseDown_ || event.motion.which == SDL_TOUCH_MOUSEID) break;
      dispatchMouse(Phase::MOVED, event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONUP:
      // A release counts only after an accepted press, so ENDED is never sent without its BEGAN.
      if (event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      dispatchMouse(Phase::ENDED, event.button.x, event.button.y);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool pressed = event.type == SDL_KEYDOWN;
      const SDL_Keycode key = event.key.keysym.sym;
      // The editing keys act on press and repeat while held, as usual in a text field. Escape
      // reaches the game even during editing.
      engine::ui::EditBox* editing = engine::ui::EditBox::getEditingBox();
      if (editing && pressed && key == SDLK_BACKSPACE) {
        editing->deleteBackward();
      } else if (editing && pressed && (key == SDLK_RETURN || key == SDLK_KP_ENTER)) {
        editing->sendReturn();
      } else if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        // Auto-repeat is filtered out, so holding the key gives one press and one release.
        if (event.key.repeat == 0) dispatcher->dispatchKey(engine::KeyCode::KEY_BACK, pressed);
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (engine::ui::EditBox* editing = engine::ui::EditBox::getEditingBox())
        editing->insertText(event.text.text);
      break;
    default:
      break;
  }
}

void WindowHost::present() {
  SDL_GL_SwapWindow(window_);
  // Only the first swap releases what waits for the first frame, and it does so after the frame
  // has been handed over.
  if (presented_) return;
  presented_ = true;
  engine::firstFrameShown();
}

bool WindowHost::saveScreenshot(const std::string& path) const {
  engine::Image image;
  // Reads the frame before it is swapped, because the back buffer's content is undefined
  // afterwards.
  if (!renderer_ || !renderer_->readPixels(image)) return false;
  return image.saveToFile(path, true);
}

// Each turn waits, handles events, runs the Director, takes the screenshot if due and presents.
// The events come before mainLoop so that input acts on the same frame.
int runWindowLoop(WindowHost& host, const LoopOptions& options) {
  engine::Director* director = engine::Director::getInstance();
  FramePacer pacer(director->getAnimationInterval());
  // The request becomes a quit event, so it leaves through the same path as closing the window:
  // the next pumpEvents returns false. The handler captures nothing.
  engine::Application::setEndHandler([] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  bool screenshotWritten = false;
  while (!director->isEnded()) {
    const double dt = pacer.waitForNextFrame();
    const auto started = std::chrono::steady_clock::now();
    if (!host.pumpEvents()) break;
    // Decided before the frame is drawn, so the last frame can still be captured and shown. With
    // seconds at 0 the loop has no time limit.
    const bool last = options.seconds > 0 && pacer.elapsedSeconds() >= options.seconds;
    pacer.setInterval(director->getAnimationInterval());
    // With no area to draw on the game goes on and the renderer rests (it is suspended).
    director->mainLoop(static_cast<float>(dt));
    // Nothing is captured or swapped while paused, so a last frame that falls in a pause leaves no
    // screenshot.
    if (!host.isDrawingPaused()) {
      if (last && !options.screenshot.empty()) screenshotWritten = host.saveScreenshot(options.screenshot);
      host.present();
    }
    pacer.recordWork(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (last) break;
  }
  // Closing ends the Director once; the application's own end (and its save) is not run again.
  if (!director->isEnded()) {
    // Reached when the window closed or the time ran out; the extra mainLoop gives the Director a
    // pass after end().
    director->end();
    director->mainLoop();
  }
  engine::Application::setEndHandler(nullptr);
  if (options.frames) std::printf("voq_game: %s\n", pacer.summary().c_str());
  if (!options.screenshot.empty()) {
    // Also the case when the window closed before the timed last frame, so a requested screenshot
    // that was not made yields exit code 1.
    if (!screenshotWritten) {
      std::fprintf(stderr, "voq_game: could not write the screenshot %s\n", options.screenshot.c_str());
      return 1;
    }
    std::printf("voq_game: screenshot written to %s\n", options.screenshot.c_str());
  }
  return 0;
}

}  // namespace desktop
