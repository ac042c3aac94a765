// ReshuffleSeed.h - where a reshuffle gets the seed of its fresh generator.
#pragma once

#include <cstdint>
#include <functional>

// One 32-bit seed per reshuffle; by default from the system's random device.
uint32_t nextReshuffleSeed();

// Tests replace the source for deterministic reshuffles; null restores the random device.
// Returns the previous source.
using ReshuffleSeedSource = std::function<uint32_t()>;
ReshuffleSeedSource setReshuffleSeedSource(ReshuffleSeedSource source);
