// Device.h - device services: vibration. Headless, the requests are only counted.
#pragma once

#include <functional>

namespace engine {

// Device services: vibration. Headless, the requests are counted.
class Device {
 public:
  static void vibrate(float seconds);
  static void setVibrateHandler(std::function<void(float)> handler);
  static int vibrateCount();
  static void resetForTests();
};

}  // namespace engine
