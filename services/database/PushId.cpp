// PushId.cpp - time-ordered push keys.
#include "services/database/PushId.h"

#include <array>
#include <chrono>
#include <mutex>
#include <random>

namespace services::database {

namespace {

// Sorted by ASCII value, so keys compare as text in time order.
constexpr char kAlphabet[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

std::mutex gMutex;
int64_t gLastTime = -1;
std::array<int, 12> gLastRandom{};
std::mt19937_64& generator() {
  static std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

}  // namespace

std::string generatePushId(int64_t now) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (now <= gLastTime) {
    // Same millisecond (or a clock that went back): count up from the last key.
    now = gLastTime;
    int i = 11;
    while (i >= 0 && gLastRandom[i] == 63) {
      gLastRandom[i] = 0;
      --i;
    }
    if (i < 0) {
      ++now;  // all 12 digits rolled over: move to the next millisecond
      for (int& digit : gLastRandom) {
        digit = static_cast<int>(generator()() % 64);
      }
    } else {
      ++gLastRandom[i];
    }
  } else {
    for (int& digit : gLastRandom) {
      digit = static_cast<int>(generator()() % 64);
    }
  }
  gLastTime = now;

  std::string id(20, '-');
  int64_t time = now;
  for (int i = 7; i >= 0; --i) {
    id[i] = kAlphabet[time % 64];
    time /= 64;
  }
  for (int i = 0; i < 12; ++i) {
    id[8 + i] = kAlphabet[gLastRandom[i]];
  }
  return id;
}

std::string generatePushId() {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return generatePushId(now);
}

}  // namespace services::database
