// ViewFit.h - where the game's view sits in a window of any size: the largest rectangle of the
// design's shape, centred, with bars on the two other sides (letterboxing).
#pragma once

namespace desktop {

// In window points, origin top-left, y down.
struct ViewRect {
  float x = 0, y = 0, width = 0, height = 0;
};

// The view for a window of `windowW` x `windowH` and a design of `designW` x `designH`; empty when
// either has no area.
ViewRect fitView(float windowW, float windowH, float designW, float designH);

}  // namespace desktop
