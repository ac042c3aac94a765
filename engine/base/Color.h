// Color.h - 8-bit colours, with and without alpha.
#pragma once

#include <cstdint>

namespace engine {

// Holds colours as plain values with 8-bit channels, opaque white by default. The type without
// alpha converts to the other when an alpha is supplied, and rgb() goes back by dropping it. The
// named constants are defined after each struct, since a type is incomplete inside its own body.
struct Color3B {
  uint8_t r = 255, g = 255, b = 255;

  constexpr Color3B() = default;
  constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
  constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
  constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

  static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, GRAY, ORANGE;
};
// Inline gives all including sources one shared object, and the constexpr constructor sets it at
// compile time, before dynamic initialisers run.
inline const Color3B Color3B::WHITE{255, 255, 255};
inline const Color3B Color3B::BLACK{0, 0, 0};
inline const Color3B Color3B::RED{255, 0, 0};
inline const Color3B Color3B::GREEN{0, 255, 0};
inline const Color3B Color3B::BLUE{0, 0, 255};
inline const Color3B Color3B::YELLOW{255, 255, 0};
inline const Color3B Color3B::GRAY{166, 166, 166};
inline const Color3B Color3B::ORANGE{255, 127, 0};

struct Color4B {
  uint8_t r = 255, g = 255, b = 255, a = 255;

  constexpr Color4B() = default;
  constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
  // Alpha counts too: white with alpha 0 differs from WHITE.
  constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
  constexpr Color3B rgb() const { return {r, g, b}; }

  static const Color4B WHITE, BLACK;
};
inline const Color4B Color4B::WHITE{255, 255, 255, 255};
inline const Color4B Color4B::BLACK{0, 0, 0, 255};

}  // namespace engine
