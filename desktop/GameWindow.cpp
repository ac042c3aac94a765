// GameWindow.cpp - the window, renderer and sound output made when the launch asks for a window.
#include "desktop/GameWindow.h"

#include <SDL.h>
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "desktop/DriverWarmUp.h"
#include "engine/platform/Application.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FirstFrame.h"
#include "engine/platform/SdlAudioBackend.h"

namespace desktop {
namespace {

// The GL driver's libraries (the dispatch library SDL opens, Mesa's GLX vendor library and its DRI
// driver, with LLVM behind it) are most of a window's opening: they are loaded on a thread of
// their own while the launch goes on, each as the opening would load it, so the opening finds them
// loaded. One that is not installed is skipped (another vendor's driver loads as before). The same
// thread then readies the driver's compiler (DriverWarmUp.h) until the renderer is made.
class DriverPreload {
 public:
  DriverPreload()
      : thread_([this] {
          dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
          dlopen("libGLX_mesa.so.0", RTLD_LAZY);
#if defined(VOQ_DRI_DRIVER)
          dlopen(VOQ_DRI_DRIVER, RTLD_NOW | RTLD_GLOBAL);
#endif
          warmUpGLDriver([this] {
            {
              std::unique_lock<std::mutex> lock(mutex_);
              // A window that is never asked for does not keep the context longer than this.
              released_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; });
            }
            // Letting the context go unmaps memory and stops the driver's threads: not while the
            // game thread draws its first frame.
            engine::waitForFirstFrame();
          });
        }) {}
  ~DriverPreload() {
    release();
    if (thread_.joinable()) thread_.join();
  }
  // The warm-up context goes, on its own thread.
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    released_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool done_ = false;
  std::thread thread_;  // last: started once the members it uses are made
};

}  // namespace

void setGameWindowMaker(std::unique_ptr<WindowHost>& window,
                        std::function<void(const std::string& why)> failed) {
  // The display connects first, while the process has no other thread: SDL's start opens a
  // library of its own (D-Bus), which would wait the whole of the driver's loading for the loader's
  // lock, and reads the input method's tables a character at a time, a lock taken for each once
  // threads exist. The host's opening takes its own hold on the video subsystem, so this one is let
  // go then. The driver loads meanwhile, while the launch goes on to ask for the window.
  auto earlyVideo = std::make_shared<bool>(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0);
  auto preload = std::make_shared<DriverPreload>();
  engine::Application::setWindowMaker([&window, failed, earlyVideo, preload](const std::string& title) {
    WindowHost::Config config;
    config.title = title;
    config.gl = engine::Application::getGLContextAttrs();
    std::string why;
    window = WindowHost::open(config, why);
    // The renderer has compiled its programs; the warm-up ends on its own thread, joined with the
    // window, not before the first frame.
    preload->release();
    if (window) window->keepWhileOpen(preload);
    if (*earlyVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *earlyVideo = false;
    if (!window) {
      if (failed) failed(why);
      return false;
    }
    // Sound with the window (headless the engine keeps its silent recorder). The device opens on a
    // thread of its own: a sound server that is slow to answer, or absent, does not hold up the
    // first frame; what the game plays meanwhile waits for it.
    engine::AudioEngine::setBackend(
        std::make_unique<engine::SdlAudioBackend>(engine::SdlAudioBackend::Opening::IN_BACKGROUND));
    return true;
  });
}

}  // namespace desktop
