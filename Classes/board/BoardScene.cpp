// BoardScene.cpp - the one lookup through which boards reach their scene.
#include "board/BoardScene.h"

#include <utility>

namespace {

BoardSceneLookup& lookupSlot() {
  static BoardSceneLookup lookup;
  return lookup;
}

}  // namespace

BoardScene* currentBoardScene() {
  const BoardSceneLookup& lookup = lookupSlot();
  return lookup ? lookup() : nullptr;
}

BoardSceneLookup setBoardSceneLookup(BoardSceneLookup lookup) {
  return std::exchange(lookupSlot(), std::move(lookup));
}
