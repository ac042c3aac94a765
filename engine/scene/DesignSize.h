// DesignSize.h - the game's design resolution, in design units; the desktop host and the Director use it.
#pragma once

namespace engine {

inline constexpr float kDesignWidth = 1331.0f;
inline constexpr float kDesignHeight = 900.0f;

}  // namespace engine
