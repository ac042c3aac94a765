// main.cpp - the desktop host: chooses the folders, plays the Java part, starts the game through the
// same entry and launch as the phone, and steps the Director in a window (SDL2 + OpenGL), or headless
// when there is no display or --headless is given.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "desktop/DesktopJavaPart.h"
#include "desktop/GameWindow.h"
#include "desktop/HeadlessLoop.h"
#include "desktop/StoreSheet.h"
#include "desktop/WindowHost.h"
#include "engine/base/Log.h"
#include "engine/platform/AppLaunch.h"
#include "engine/platform/Application.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Director.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"

namespace {

// Headless, without --seconds, the run lasts this long: the splash and the loading take 5 s each.
constexpr double kHeadlessSeconds = 12.0;

struct Options {
  std::string dataDir;
  double seconds = 0;  // 0: until the window is closed (headless: kHeadlessSeconds)
  bool headless = false;
  bool frames = false;
  std::string screenshot;
};

void usage() {
  std::fprintf(
      stderr,
      "usage: voq_game [--data-dir DIR] [--seconds N] [--headless] [--screenshot FILE.png] [--frames]\n");
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--frames") {
      options.frames = true;
    } else if ((arg == "--data-dir" || arg == "--seconds" || arg == "--screenshot") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--data-dir") {
        options.dataDir = value;
      } else if (arg == "--screenshot") {
        options.screenshot = value;
      } else {
        char* end = nullptr;
        options.seconds = std::strtod(value.c_str(), &end);
        if (end == value.c_str() || *end != '\0' || options.seconds <= 0 || options.seconds > 3600)
          return false;
      }
    } else {
      return false;
    }
  }
  return true;
}

// $XDG_DATA_HOME/voq_connect, else ~/.local/share/voq_connect, else a folder beside the program.
std::string defaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    return std::string(xdg) + "/voq_connect";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::string(home) + "/.local/share/voq_connect";
  }
  return "voq_connect_data";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    usage();
    return 2;
  }
  if (options.dataDir.empty()) options.dataDir = defaultDataDir();
  if (!options.screenshot.empty() && options.seconds <= 0) {
    std::fprintf(stderr, "voq_game: --screenshot needs --seconds N (the picture is the last frame)\n");
    return 2;
  }

  std::error_code error;
  // Absolute from here on: the game's file checks must find the profile a relative name points to.
  options.dataDir = std::filesystem::absolute(options.dataDir, error).lexically_normal().string();
  if (!error) std::filesystem::create_directories(options.dataDir, error);
  if (error) {
    std::fprintf(stderr, "voq_game: cannot create the data folder %s: %s\n", options.dataDir.c_str(),
                 error.message().c_str());
    return 1;
  }

  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setWritablePath(options.dataDir);
  files->setSearchPaths({VOQ_PACKAGED_RESOURCES, VOQ_SOURCE_RESOURCES});
  desktop::registerJavaPart();
  const bool firstRun = !std::filesystem::exists(UserManager::getUserFilePath(), error);

  // A window when there is a display, else the same game headless. The launch asks for it with its
  // title, after the application has set the drawing-surface attributes.
  std::unique_ptr<desktop::WindowHost> window;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool haveDisplay = (display && *display) || (wayland && *wayland);
  if (!options.headless && haveDisplay) {
    desktop::setGameWindowMaker(window, [](const std::string& why) {
      std::printf("voq_game: no window (%s); running headless\n", why.c_str());
    });
  } else if (!options.headless) {
    std::printf("voq_game: no display; running headless\n");
  }
  // The same entry and launch as the phone's start-up; the launch runs the splash.
  applicationEntry(nullptr);
  if (!engine::launchApplication()) {
    std::fprintf(stderr, "voq_game: the game did not start\n");
    return 1;
  }
  engine::Application::setWindowMaker(nullptr);
  engine::Director* director = engine::Director::getInstance();
  if (director->getRunningScene() == nullptr && director->getNextScene() == nullptr) {
    std::fprintf(stderr, "voq_game: the launch made no first scene\n");
    return 1;
  }
  UserManager* profile = UserManager::getInstance();
  LanguageManager* texts = LanguageManager::getInstance();

  std::printf("voq_game: data folder %s (%s)\n", options.dataDir.c_str(),
              firstRun ? "new profile from the packaged template" : "existing profile");
  std::printf("voq_game: language %s; money %lld; classic level %d\n", texts->getCurrentLanguage().c_str(),
              static_cast<long long>(profile->getMoney()), profile->getCurrentLevel());
  std::fflush(stdout);

  if (window) {
    // A purchase is put to the player in a dialog over the window, as a store's sheet would be.
    desktop::setPurchaseConfirmation([&window, texts](const std::string& productId) {
      return window && desktop::askToBuy(window->window(), productId, texts->getCurrentLanguage());
    });
    desktop::LoopOptions loop;
    loop.seconds = options.seconds;
    loop.screenshot = options.screenshot;
    loop.frames = options.frames;
    const int code = desktop::runWindowLoop(*window, loop);
    desktop::setPurchaseConfirmation(nullptr);
    engine::AudioEngine::setBackend(nullptr);
    window.reset();
    return code;
  }
  const double seconds = options.seconds > 0 ? options.seconds : kHeadlessSeconds;
  desktop::runHeadlessLoop(seconds, options.frames);
  std::printf("voq_game: ran headless for %llu frames (%.2f s of game time)\n",
              static_cast<unsigned long long>(director->getTotalFrames()), director->getTotalTime());
  if (!options.screenshot.empty()) {
    std::fprintf(stderr,
                 "voq_game: no screenshot written: a headless run draws nothing (run with a display)\n");
    return 1;
  }
  return 0;
}
