// Color4F.h - a colour with float channels in [0, 1], for drawn shapes and particles.
#pragma once

#include "engine/base/Color.h"

namespace engine {

struct Color4F {
  float r = 1, g = 1, b = 1, a = 1;

  constexpr Color4F() = default;
  constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr explicit Color4F(const Color4B& c)
      : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}
  constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

}  // namespace engine
