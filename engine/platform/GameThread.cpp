// GameThread.cpp - the engine's own threads deliver through here.
#include "engine/platform/GameThread.h"

#include "engine/base/Log.h"

namespace engine {

void postToGameThread(std::function<void()> fn) {
  (void)fn;
  log("postToGameThread: no scheduler yet, result dropped");
}

}  // namespace engine
