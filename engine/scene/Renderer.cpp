// Renderer.cpp - the frame walk shared by every renderer.
#include "engine/scene/Renderer.h"

#include "engine/scene/Node.h"

namespace engine {

void Renderer::render(Node* scene) {
  beginFrame();
  if (scene != nullptr) scene->visit(*this, AffineTransform::IDENTITY);
  endFrame();
  ++framesRendered_;
}

}  // namespace engine
