// ReshuffleSeed.cpp - the seed source of reshuffles.
#include "board/ReshuffleSeed.h"

#include <random>
#include <utility>

namespace {

// Built on the first call, so the slot exists even when another file's static set-up asks for it;
// it starts empty, which selects the random device.
ReshuffleSeedSource& sourceSlot() {
  static ReshuffleSeedSource source;
  return source;
}

}  // namespace

uint32_t nextReshuffleSeed() {
  const ReshuffleSeedSource& source = sourceSlot();
  if (source) return source();
  std::random_device device;
  return static_cast<uint32_t>(device());
}

ReshuffleSeedSource setReshuffleSeedSource(ReshuffleSeedSource source) {
  return std::exchange(sourceSlot(), std::move(source));
}
