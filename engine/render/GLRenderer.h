// GLRenderer.h - the OpenGL renderer (OpenGL 2.1 / GLSL 1.20, the GLES 2 subset): draws every node
// kind of the scene and the widgets, packs pictures into a few large textures (pages), batches quads
// that share texture, program and blend into one draw call, clips with the stencil buffer, and can
// draw into an off-screen target and read it back. It needs a current GL context when made and
// whenever it draws; the host owns the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/platform/Image.h"
#include "engine/scene/Renderer.h"

namespace engine {

class Texture2D;

struct GLFrameStats {
  unsigned drawCalls = 0;
  unsigned textureBinds = 0;
  unsigned triangles = 0;
  unsigned commands = 0;  // queued draws before merging
  unsigned picturesSent = 0;  // pictures (whole or frames of a sheet) sent to the GPU
  double cpuMs = 0;       // CPU time of the drawing thread for the frame: walking, building, submitting
  double wallMs = 0;      // wall time of the same, waits for the GL driver included
};

class GLRenderer : public Renderer {
 public:
  GLRenderer();
  ~GLRenderer() override;
  GLRenderer(const GLRenderer&) = delete;
  GLRenderer& operator=(const GLRenderer&) = delete;

  // False when the context cannot run the renderer's shaders (nothing is drawn then).
  bool isUsable() const;
  // The programs a renderer compiles when made, the basic sprite program first (a host can have a
  // context of its own compile them ahead: the driver's compiler is set up once per process).
  struct ProgramSource {
    const char* vertex;
    const char* fragment;
  };
  static const ProgramSource* startupPrograms(size_t& count);
  // A texture of the current context set up as the renderer sets up every picture's (RGBA, linear
  // filtering, edges clamped), bound; `rgba` may be null. Returns its name.
  static unsigned makePictureTexture(int width, int height, const unsigned char* rgba);
  // Pictures uploaded from now on share pages of at most `side` pixels a side (0: the GL's largest
  // texture, up to 8192); a picture larger than a page gets a texture of its own.
  void setLargestPageSide(int side);
  // Plain drawing: letters from a texture of their own, every sprite through its own program and
  // every clip drawn in full, even one that shows nothing. The batched drawing must look the same.
  void setPlainDrawing(bool plain);
  // Past this many pixels of pages, a new scene lets go of the pages that hold only frames it does
  // not draw from (they go up again when shown again); within it, they stay for the screens to come.
  void setPageBudget(size_t pixels);
  // The window's drawable in pixels (the viewport when no off-screen target is set).
  void setDrawableSize(int width, int height);
  // The part of the drawable the frame is drawn in, in pixels from its lower-left corner (the rest
  // shows the clear colour: bars around a letterboxed view). 0 x 0: the whole drawable.
  void setViewport(int x, int y, int width, int height);
  // Draws into an off-screen target of that many pixels (colour and stencil) from now on; 0 x 0
  // goes back to the window. False when the context has no framebuffer objects.
  bool setOffscreenTarget(int width, int height);
  // The last frame's pixels, top row first (RGBA, alpha as drawn over a clear of alpha 0).
  bool readPixels(Image& out) const;
  void setClearColor(const Color4B& color);
  const GLFrameStats& getLastFrameStats() const;
  // Pixels of the GL textures holding pictures (shared pages and pictures alone), now and the most
  // held at once so far.
  size_t pagePixels() const;
  size_t mostPagePixels() const;
  // The picture is on this renderer's GPU, whole or some of its frames.
  bool holdsAnyOf(const Texture2D& texture) const;
  // While suspended (a window of no size) frames are not drawn at all.
  void setSuspended(bool suspended) { suspended_ = suspended; }
  bool isSuspended() const { return suspended_; }

  void render(Node* scene) override;

  void drawSolidRect(const AffineTransform& nodeToWorld, const Size& size, const Color4B& color) override;
  void drawNode(Node& node, const AffineTransform& nodeToWorld) override;
  void drawSpriteNow(Sprite& sprite, const AffineTransform& parentToWorld) override;
  bool beginClipping(ClippingNode& node, const AffineTransform& nodeToWorld) override;
  void endClipping(ClippingNode& node) override;
  bool beginRectClipping(const AffineTransform& nodeToWorld, const Size& size) override;
  void endRectClipping() override;

 protected:
  void beginFrame() override;
  void endFrame() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool suspended_ = false;
};

}  // namespace engine
