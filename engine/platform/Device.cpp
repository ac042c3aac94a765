// Device.cpp - vibration requests go to the host's handler, when it set one.
#include "engine/platform/Device.h"

namespace engine {
namespace {

std::function<void(float)> g_handler;
int g_count = 0;

}  // namespace

void Device::vibrate(float seconds) {
  ++g_count;
  if (g_handler) g_handler(seconds);
}

void Device::setVibrateHandler(std::function<void(float)> handler) { g_handler = std::move(handler); }
int Device::vibrateCount() { return g_count; }

void Device::resetForTests() {
  g_handler = nullptr;
  g_count = 0;
}

}  // namespace engine
