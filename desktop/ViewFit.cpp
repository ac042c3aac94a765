// ViewFit.cpp - the letterboxed view rectangle.
#include "desktop/ViewFit.h"

#include <algorithm>

namespace desktop {

// Scales by the tighter axis and centres the result: a 1000x500 window with a 500x500 design gives
// scale 1 and a view at x 250, y 0.
ViewRect fitView(float windowW, float windowH, float designW, float designH) {
  if (windowW <= 0 || windowH <= 0 || designW <= 0 || designH <= 0) return {};
  const float scale = std::min(windowW / designW, windowH / designH);
  ViewRect view;
  view.width = designW * scale;
  view.height = designH * scale;
  view.x = (windowW - view.width) / 2;
  view.y = (windowH - view.height) / 2;
  return view;
}

}  // namespace desktop
