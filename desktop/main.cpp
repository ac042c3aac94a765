// main.cpp - the desktop host: chooses the folders, plays the Java part, readies the profile and the
// texts, and runs the engine. There are no screens yet, so it runs headless for a few seconds.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "desktop/DesktopJavaPart.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/DesignSize.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "manager/LanguageManager.h"
#include "manager/UserManager.h"

namespace {

struct Options {
  std::string dataDir;
  double seconds = 3.0;
};

void usage() { std::fprintf(stderr, "usage: voq_game [--data-dir DIR] [--seconds N]\n"); }

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--data-dir" || arg == "--seconds") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--data-dir") {
        options.dataDir = value;
      } else {
        char* end = nullptr;
        options.seconds = std::strtod(value.c_str(), &end);
        if (end == value.c_str() || *end != '\0' || options.seconds < 0 || options.seconds > 3600)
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

  std::error_code error;
  std::filesystem::create_directories(options.dataDir, error);
  if (error) {
    std::fprintf(stderr, "voq_game: cannot create the data folder %s: %s\n", options.dataDir.c_str(),
                 error.message().c_str());
    return 1;
  }

  engine::FileUtils* files = engine::FileUtils::getInstance();
  files->setWritablePath(options.dataDir);
  files->setSearchPaths({VOQ_PACKAGED_RESOURCES, VOQ_SOURCE_RESOURCES});
  files->addSearchPath(options.dataDir, true);
  desktop::registerJavaPart();

  const bool firstRun = !files->isFileExist(UserManager::getUserFilePath());
  UserManager* profile = UserManager::getInstance();
  profile->init();
  LanguageManager* texts = LanguageManager::getInstance();
  texts->init(firstRun);

  engine::Director* director = engine::Director::getInstance();
  director->setDesignResolutionSize(engine::kDesignWidth, engine::kDesignHeight,
                                    engine::ResolutionPolicy::NO_BORDER);
  director->setAnimationInterval(1.0 / 60.0);
  director->runWithScene(engine::Scene::create());

  const int frames = static_cast<int>(options.seconds * 60.0);
  for (int i = 0; i < frames && !director->isEnded(); ++i) director->mainLoop();

  std::printf("voq_game: data folder %s (%s)\n", options.dataDir.c_str(),
              firstRun ? "new profile from the packaged template" : "existing profile");
  std::printf("voq_game: language %s; money %lld; classic level %d\n", texts->getCurrentLanguage().c_str(),
              static_cast<long long>(profile->getMoney()), profile->getCurrentLevel());
  std::printf("voq_game: no screens yet; ran the engine headless for %llu frames (%.2f s of game time)\n",
              static_cast<unsigned long long>(director->getTotalFrames()), director->getTotalTime());
  director->end();
  director->mainLoop();
  return 0;
}
