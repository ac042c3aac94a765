// HeadlessLoop.cpp - paced frames on the headless renderer, announcing each scene.
#include "desktop/HeadlessLoop.h"

#include <cxxabi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "desktop/FramePacer.h"
#include "engine/platform/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace desktop {

// Runs the Director in real time without a window until the time is up, the Director ends or the
// application asks to end. The pacer supplies each frame's dt and collects its work time, and a
// line is printed when the running scene changes. The name printed comes from the scene itself or,
// if that is empty, from its demangled type.
std::string sceneName(const engine::Scene* scene) {
  if (!scene) return "(none)";
  if (!scene->getName().empty()) return scene->getName();
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(*scene).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(*scene).name();
  // __cxa_demangle allocates its result with malloc, so it is freed here after the copy; freeing
  // null after a failure does nothing.
  std::free(demangled);
  return name;
}

int runHeadlessLoop(double seconds, bool frames) {
  engine::Director* director = engine::Director::getInstance();
  FramePacer pacer(director->getAnimationInterval());
  bool ending = false;
  // The handler refers to a local variable, so it has to be removed before this function returns.
  engine::Application::setEndHandler([&ending] { ending = true; });
  const engine::Scene* announced = nullptr;
  while (!director->isEnded() && !ending && pacer.elapsedSeconds() < seconds) {
    const double dt = pacer.waitForNextFrame();
    const auto started = std::chrono::steady_clock::now();
    pacer.setInterval(director->getAnimationInterval());
    director->mainLoop(static_cast<float>(dt));
    const engine::Scene* running = director->getRunningScene();
    if (running && running != announced) {
      announced = running;
      std::printf("voq_game: scene %s\n", sceneName(running).c_str());
      std::fflush(stdout);
    }
    pacer.recordWork(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  // Leaving on time or through the handler has not ended the Director yet, so it is ended here and
  // given one more pass.
  if (!director->isEnded()) {
    director->end();
    director->mainLoop();
  }
  engine::Application::setEndHandler(nullptr);
  if (frames) std::printf("voq_game: %s\n", pacer.summary().c_str());
  return 0;
}

}  // namespace desktop
