// main.cpp - the desktop host. Until the screens exist it runs the engine headless for a few seconds.
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

int main() {
  engine::Director* director = engine::Director::getInstance();
  director->setDesignResolutionSize(1331.0f, 900.0f, engine::ResolutionPolicy::NO_BORDER);
  director->setAnimationInterval(1.0 / 60.0);
  director->runWithScene(engine::Scene::create());

  const int frames = 3 * 60;  // about 3 s of game time
  for (int i = 0; i < frames && !director->isEnded(); ++i) director->mainLoop();

  engine::log("voq_game: no screens yet; ran the engine headless");
  std::printf("voq_game: ran the engine headless for %llu frames (%.2f s of game time) with an empty scene\n",
              static_cast<unsigned long long>(director->getTotalFrames()), director->getTotalTime());
  director->end();
  director->mainLoop();
  return 0;
}
