// HeadlessLoop.h - the game without a window (CI, servers): the same frames on the headless renderer,
// paced in real time, with one printed line per scene entered.
#pragma once

#include <string>

namespace engine {
class Scene;
}

namespace desktop {

// The scene's name, else its class name.
std::string sceneName(const engine::Scene* scene);

// Runs for `seconds` of real time (or until the Director ends); returns the exit code.
int runHeadlessLoop(double seconds, bool frames);

}  // namespace desktop
