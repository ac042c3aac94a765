// GameThread.cpp - the engine's own threads deliver through the Director's scheduler queue.
#include "engine/platform/GameThread.h"

#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace engine {

void postToGameThread(std::function<void()> fn) {
  Director::getInstance()->getScheduler()->performFunctionInGameThread(std::move(fn));
}

}  // namespace engine
