// Random.h - the shared Mersenne Twister every random draw of the game goes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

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

// Test hook: the next draws take their results from `values`, one entry per draw, in order:
// random_int uses the entry as its result (clamped into its range), random_real as its unit value
// u in [0, 1) (so random_real(a, b) is a + (b - a) u). The shared engine is not advanced while the
// script lasts; once it runs out, draws come from the engine again. An empty list ends a script.
void scriptRandom(std::vector<double> values);
// Entries of the script not drawn yet.
std::size_t scriptedRandomLeft();

}  // namespace engine
