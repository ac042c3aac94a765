// GameThread.h - hands a function to the game thread (the Director's scheduler queue).
#pragma once

#include <functional>

namespace engine {

// Safe from any thread; runs at the start of a later frame, in arrival order.
void postToGameThread(std::function<void()> fn);

}  // namespace engine
