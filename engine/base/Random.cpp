// Random.cpp - the shared generator; seeded once from the random device unless a test seeds it.
#include "engine/base/Random.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

namespace engine {

namespace {

std::deque<double>& script() {
  static std::deque<double> values;
  return values;
}

bool nextScripted(double* value) {
  std::deque<double>& values = script();
  if (values.empty()) return false;
  *value = values.front();
  values.pop_front();
  return true;
}

}  // namespace

void scriptRandom(std::vector<double> values) { script().assign(values.begin(), values.end()); }

std::size_t scriptedRandomLeft() { return script().size(); }

std::mt19937& randomEngine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

void seedRandom(uint32_t seed) { randomEngine().seed(seed); }

int random_int(int lo, int hi) {
  if (lo > hi) std::swap(lo, hi);
  double scripted = 0.0;
  if (nextScripted(&scripted)) return std::clamp(static_cast<int>(std::lround(scripted)), lo, hi);
  std::uniform_int_distribution<int> dist(lo, hi);
  return dist(randomEngine());
}

float random_real() {
  double scripted = 0.0;
  if (nextScripted(&scripted))
    return std::clamp(static_cast<float>(scripted), 0.0f, std::nextafter(1.0f, 0.0f));
  // 24 high bits of one output: exact in a float and always below 1.
  const uint32_t bits = static_cast<uint32_t>(randomEngine()());
  return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
}

float random_real(float a, float b) {
  const float r = a + (b - a) * random_real();
  return r < b ? r : a;
}

}  // namespace engine
