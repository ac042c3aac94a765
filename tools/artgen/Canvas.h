// Canvas.h - a premultiplied ARGB32 picture (cairo's layout) that painters draw into and packers copy.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace artgen {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

class Canvas {
 public:
  Canvas() = default;
  Canvas(int width, int height);

  bool valid() const { return surface_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  cairo_surface_t* surface() const { return surface_.get(); }
  // A drawing context on this canvas; the caller owns it.
  ContextPtr context() const;

  // Pixel (x, y) as cairo keeps it: 0xAARRGGBB premultiplied.
  uint32_t pixel(int x, int y) const;
  void setPixel(int x, int y, uint32_t argb);

  // Copies `source` with its top-left at (x, y), then repeats its outermost rows and columns `extrude`
  // pixels outwards, so linear filtering at a frame's edge samples the frame and not its neighbour.
  void blit(const Canvas& source, int x, int y, int extrude);

  // The PNG encoding (straight alpha, as PNG keeps it).
  std::string pngBytes() const;

 private:
  SurfacePtr surface_;
  int width_ = 0;
  int height_ = 0;
};

// "#rrggbb" or "#rrggbbaa" into red, green, blue, alpha in 0..1; false for anything else.
bool parseColor(const std::string& text, double rgba[4]);
// A stable colour for a name (FNV-1a over its bytes into a hue).
void colorForName(const std::string& name, double rgb[3]);

}  // namespace artgen
