// GameWindow.cpp - the window, renderer and sound output made when the launch asks for a window.
#include "desktop/GameWindow.h"

#include <SDL.h>

#include "engine/platform/Application.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/SdlAudioBackend.h"

namespace desktop {

void setGameWindowMaker(std::unique_ptr<WindowHost>& window,
                        std::function<void(const std::string& why)> failed) {
  // The display is opened now, while the process has no other thread: the X input method's set-up
  // reads its tables a character at a time, and each read costs a lock once other threads exist (the
  // launch starts its first ones before it asks for the window). The host's opening takes its own
  // hold on the video subsystem, so this one is let go then.
  auto earlyVideo = std::make_shared<bool>(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0);
  engine::Application::setWindowMaker([&window, failed, earlyVideo](const std::string& title) {
    WindowHost::Config config;
    config.title = title;
    config.gl = engine::Application::getGLContextAttrs();
    std::string why;
    window = WindowHost::open(config, why);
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
