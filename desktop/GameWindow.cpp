// GameWindow.cpp - the window, renderer and sound output made when the launch asks for a window.
#include "desktop/GameWindow.h"

#include <SDL.h>
#include <dlfcn.h>

#include <thread>

#include "engine/platform/Application.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/SdlAudioBackend.h"

namespace desktop {
namespace {

// The GL driver's libraries (the dispatch library SDL opens, Mesa's GLX vendor library and its DRI
// driver, with LLVM behind it) are most of a window's opening: they are loaded on a thread of
// their own while the display connects, each as the opening would load it, so the opening finds
// them loaded. One that is not installed is skipped (another vendor's driver loads as before).
class DriverPreload {
 public:
  DriverPreload()
      : thread_([] {
          dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
          dlopen("libGLX_mesa.so.0", RTLD_LAZY);
#if defined(VOQ_DRI_DRIVER)
          dlopen(VOQ_DRI_DRIVER, RTLD_NOW | RTLD_GLOBAL);
#endif
        }) {}
  ~DriverPreload() { finish(); }
  void finish() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

}  // namespace

void setGameWindowMaker(std::unique_ptr<WindowHost>& window,
                        std::function<void(const std::string& why)> failed) {
  auto preload = std::make_shared<DriverPreload>();
  // The display connects now, while the driver loads: the host's opening takes its own hold on the
  // video subsystem, so this one is let go then.
  auto earlyVideo = std::make_shared<bool>(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0);
  engine::Application::setWindowMaker([&window, failed, earlyVideo, preload](const std::string& title) {
    WindowHost::Config config;
    config.title = title;
    config.gl = engine::Application::getGLContextAttrs();
    std::string why;
    window = WindowHost::open(config, why);
    preload->finish();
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
