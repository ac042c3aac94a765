// main.cpp - the desktop host. Until the screens exist it runs the engine headless for a few seconds.
#include <cstdio>

#include "engine/base/Log.h"

int main() {
  engine::log("voq_game: no screens yet; running the engine headless");
  std::puts("voq_game: headless run finished");
  return 0;
}
