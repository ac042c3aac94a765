// Random.h - the shared Mersenne Twister every random draw of the game goes through.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

std::mt19937& randomEngine();

// Reseeds the shared engine; tests call it for deterministic runs.
void seedRandom(uint32_t seed);

// Inclusive on both ends; lo > hi swaps them.
int random_int(int lo, int hi);

// In [0, 1), single precision, made from one 32-bit output.
float random_real();

// In [a, b), single precision.
float random_real(float a, float b);

}  // namespace engine
