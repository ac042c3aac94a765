// main.cpp - the render benchmark's probe, a process of its own so that its start and its memory
// are measured alone: "game DIR" starts the game as the desktop host does (data folder DIR) and
// shows its first frame; "menu DIR" goes on from there to the main menu, "session DIR" on from the
// menu to a level, a match and the menu again; "screen NAME DIR" shows one of the benchmarked
// screens in a window for a few seconds. Each reports as ProbeReport.h says. (The bare window beside it is bare.cpp.)
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "GameScreens.h"
#include "ProbeReport.h"
#include "desktop/DesktopJavaPart.h"
#include "desktop/GameWindow.h"
#include "desktop/WindowHost.h"
#include "engine/platform/AppLaunch.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "menus/MainMenuScene.h"

namespace {

// The desktop host's start: the Java part, the window (and the sound) made as the host makes them
// when the launch asks for it, the splash.
int game(const std::string& dataDir, std::unique_ptr<desktop::WindowHost>& window) {
  std::filesystem::create_directories(dataDir);
  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setWritablePath(dataDir);
  files->setSearchPaths(
      {std::string(VOQ_BINARY_DIR) + "/Resources", std::string(VOQ_SOURCE_DIR) + "/Resources"});
  desktop::registerJavaPart();
  desktop::setGameWindowMaker(window);
  applicationEntry(nullptr);
  if (!engine::launchApplication() || !window) return 1;
  window->pumpEvents();
  engine::Director::getInstance()->mainLoop(1.0f / 60);
  window->present();
  probe::firstFrameShown();
  return 0;
}

void runFrames(desktop::WindowHost& window, int frames) {
  for (int frame = 0; frame < frames; ++frame) {
    window.pumpEvents();
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    window.present();
  }
}

// The game as a player starts it, from the splash through the loading to the main menu (without a
// server the loading leaves once its network wait is over), and 120 frames of the menu; with
// `session`, then classic level 68, a versus match and the menu again, 120 frames each.
int toMenu(const std::string& dataDir, bool session) {
  std::unique_ptr<desktop::WindowHost> window;
  if (game(dataDir, window) != 0) return 1;
  engine::Director* director = engine::Director::getInstance();
  const auto onMenu = [director] {
    return dynamic_cast<MainMenuScene*>(director->getRunningScene()) != nullptr;
  };
  for (int frame = 0; frame < 60 * 40 && !onMenu(); ++frame) runFrames(*window, 1);
  if (!onMenu()) return 1;
  runFrames(*window, 120);
  const auto present = [&window] {
    window->pumpEvents();
    window->present();
  };
  if (session) {
    for (benchscreens::Screen next : {benchscreens::Screen::CLASSIC_LEVEL_68, benchscreens::Screen::VERSUS_MATCH,
                                      benchscreens::Screen::MAIN_MENU}) {
      if (!benchscreens::showScreen(next, present)) return 1;
      runFrames(*window, 120);
    }
  }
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
  probe::firstFrameShown();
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

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  int code = 2;
  std::unique_ptr<desktop::WindowHost> window;
  if (mode == "game" && argc > 2)
    code = game(argv[2], window);
  else if ((mode == "menu" || mode == "session") && argc > 2)
    code = toMenu(argv[2], mode == "session");
  else if (mode == "screen" && argc > 3)
    code = screen(argv[2], argv[3]);
  else
    std::fprintf(stderr, "usage: screen_probe game DIR | menu DIR | session DIR | screen NAME DIR\n");
  // Measured up to here: the process ends without tearing the game down.
  probe::reportPeak();
  _exit(code);
}
