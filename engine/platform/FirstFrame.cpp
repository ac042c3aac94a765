// FirstFrame.cpp - the hold on the start's background work, released by the first present.
#include "engine/platform/FirstFrame.h"

#include <condition_variable>
#include <mutex>

namespace engine {
namespace {

enum class Hold { NEVER, HELD, RELEASED };

std::mutex g_mutex;
std::condition_variable g_shown;
Hold g_hold = Hold::NEVER;

}  // namespace

// Once per process: only the start has a first frame.
void holdUntilFirstFrame() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_hold == Hold::NEVER) g_hold = Hold::HELD;
}

void firstFrameShown() {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_hold != Hold::HELD) return;
    g_hold = Hold::RELEASED;
  }
  g_shown.notify_all();
}

void waitForFirstFrame(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(g_mutex);
  g_shown.wait_for(lock, limit, [] { return g_hold != Hold::HELD; });
}

}  // namespace engine
