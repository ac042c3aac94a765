// App.cpp - the single app object.
#include "services/app/App.h"

#include <mutex>

#include "engine/base/Log.h"

namespace services {

namespace {
// Keeps at most one App, with gMutex guarding gInstance. While one exists, Create returns it and
// ignores the new options and handles. Deleting it clears gInstance, so GetInstance gives null and
// the next Create builds a fresh object from its own arguments.
std::mutex gMutex;
App* gInstance = nullptr;
}  // namespace

App* App::Create(const AppOptions& options, void* jniEnv, void* activity) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gInstance != nullptr) {
    engine::log("services: app object exists already, keeping it");
    return gInstance;
  }
  gInstance = new App(options, jniEnv, activity);
  engine::log("services: app object created");
  return gInstance;
}

App* App::Create(const AppOptions& options) { return Create(options, nullptr, nullptr); }

App* App::GetInstance() {
  std::lock_guard<std::mutex> lock(gMutex);
  return gInstance;
}

App::~App() {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gInstance == this) {
    gInstance = nullptr;
  }
}

}  // namespace services
