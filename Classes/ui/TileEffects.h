// TileEffects.h - the selection and hint marks on a tile button, the same on the classic and the
// match boards: a named child effect and a pulse whose size follows the tile's own scale.
#pragma once

#include <initializer_list>

#include "board/ZunkelObject.h"

namespace engine {
class Node;
}

namespace TileEffects {

inline constexpr const char* kClickEffect = "clickEffect";
inline constexpr const char* kHintEffect = "hintEffect";
inline constexpr int kHintPulseTag = 24;
inline constexpr int kSelectionPulseTag = 25;

// The selected tile: a lightning frame over it, a sparkle in its corner, a pulse between `scale`
// and 90 % of it, `step` seconds each way. A tile selected before is reset first.
void addSelection(engine::Node* tile, float scale, float step);
void removeSelection(engine::Node* tile);
// The hint mark: a sparkle in the corner and a pulse between `scale` and 95 % of it.
void addHintMark(engine::Node* tile, float scale);
void removeHintMark(engine::Node* tile);
// A matched pair's path: one short-lived lightning per straight segment between the first `n` of its
// corners (at most three segments), added to `parent` at `z`.
void addPathLightning(engine::Node* parent, int n, std::initializer_list<ZunkelPoint> corners, int z);

}  // namespace TileEffects
