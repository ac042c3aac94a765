// main.cpp - the render benchmark's probe, a process of its own so that its start and its memory
// are measured alone: "bare" opens a bare SDL2 + GL window and shows one cleared frame; "game DIR"
// starts the game as the desktop host does (data folder DIR) and shows its first frame; "screen NAME
// DIR" shows one of the benchmarked screens in a window for a few seconds. Each writes "first_frame"
// on its standard output once its first frame is shown, and "peak_kib=N" (its peak resident memory)
// at the end.
#include <GL/gl.h>
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "GameScreens.h"
#include "desktop/DesktopJavaPart.h"
#include "desktop/GameWindow.h"
#include "desktop/WindowHost.h"
#include "engine/platform/AppLaunch.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"

namespace {

void firstFrameShown() {
  glFinish();
  std::printf("first_frame\n");
  std::fflush(stdout);
}

// The same context and window the game asks for, cleared once.
int bare() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1331, 900,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!window) return 1;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return 1;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  firstFrameShown();
  return 0;
}

// The desktop host's start: the Java part, the window (and the sound) made as the host makes them
// when the launch asks for it, the splash.
int game(const std::string& dataDir) {
  std::filesystem::create_directories(dataDir);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setWritablePath(dataDir);
  files->setSearchPaths(
      {std::string(VOQ_BINARY_DIR) + "/Resources", std::string(VOQ_SOURCE_DIR) + "/Resources"});
  desktop::registerJavaPart();
  std::unique_ptr<desktop::WindowHost> window;
  desktop::setGameWindowMaker(window);
  applicationEntry(nullptr);
  if (!engine::launchApplication() || !window) return 1;
  window->pumpEvents();
  engine::Director::getInstance()->mainLoop(1.0f / 60);
  window->present();
  firstFrameShown();
  static_cast<void>(window.release());
  return 0;
}

int screen(const std::string& name, const std::string& dataDir) {
  benchscreens::Screen which;
  if (!benchscreens::screenNamed(name, which)) return 2;
  desktop::WindowHost::Config config;
  std::string why;
  std::unique_ptr<desktop::WindowHost> window = desktop::WindowHost::open(config, why);
  if (!window) return 1;
  benchscreens::loadPackagedData(dataDir);
  engine::Director::getInstance()->mainLoop(1.0f / 60);
  window->present();
  firstFrameShown();
  const auto present = [&window] {
    window->pumpEvents();
    window->present();
  };
  if (!benchscreens::showScreen(which, present)) return 1;
  for (int frame = 0; frame < 120; ++frame) {
    window->pumpEvents();
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    window->present();
  }
  // Measured in use: the process ends with the window open, as it does right after.
  static_cast<void>(window.release());
  return 0;
}

// The kernel's high-water mark of this process's resident memory (its own, not the spawner's).
long peakKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  int code = 2;
  if (mode == "bare")
    code = bare();
  else if (mode == "game" && argc > 2)
    code = game(argv[2]);
  else if (mode == "screen" && argc > 3)
    code = screen(argv[2], argv[3]);
  else
    std::fprintf(stderr, "usage: screen_probe bare | game DIR | screen NAME DIR\n");
  // Measured up to here: the process ends without tearing the game down.
  std::printf("peak_kib=%ld\n", peakKib());
  std::fflush(stdout);
  _exit(code);
}
