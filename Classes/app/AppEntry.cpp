// AppEntry.cpp - the native initialisation entry and the holder of the one application object.
#include <cstdlib>
#include <memory>

#include "app/GameApplication.h"
#include "engine/base/Log.h"
#include "engine/platform/AppLaunch.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Clock.h"
#include "services/analytics/Analytics.h"

namespace {

// Kept for the process; its release at exit deletes the application.
std::unique_ptr<GameApplication>& holder() {
  static auto* held = new std::unique_ptr<GameApplication>();
  return *held;
}

void releaseApplication() { holder().reset(); }

}  // namespace

void applicationEntry(void* /*jniEnv*/) {
  engine::log("main: native initialisation entry");
  static const bool releaseRegistered = [] {
    // A release registered after these exist runs before they are destroyed: the destructor reports
    // the active time through them.
    engine::Clock::wallTimeSeconds();
    engine::AudioEngine::getBackend();
    services::analytics::IsInitialized();
    return std::atexit(releaseApplication) == 0;
  }();
  (void)releaseRegistered;
  holder() = std::make_unique<GameApplication>();
}
