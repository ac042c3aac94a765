// SaturatingAdd.h - money and counts grow without overflow: a sum past the type's range stops at its end.
#pragma once

#include <limits>

// `value + delta` in T's range; beyond it, T's largest (or, for a negative delta, smallest) value.
template <typename T, typename U>
constexpr T saturatingAdd(T value, U delta) {
  T sum{};
  if (!__builtin_add_overflow(value, delta, &sum)) return sum;
  return delta > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}
