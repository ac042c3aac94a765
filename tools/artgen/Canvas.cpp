// Canvas.cpp - cairo image surfaces, blits with edge extrusion and PNG encoding to memory.
#include "Canvas.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace artgen {

// On a bad size or a cairo failure the surface stays null while width() and height() still report
// the requested numbers, so valid() is the test to use. Cairo returns an error object rather than
// null, and that has to be destroyed as well.
Canvas::Canvas(int width, int height) : width_(width), height_(height) {
  if (width <= 0 || height <= 0) return;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  surface_.reset(s);
}

ContextPtr Canvas::context() const { return ContextPtr(cairo_create(surface_.get())); }

// Does no bounds check, so x and y must lie inside the canvas. The flush completes pending drawing
// before memory is read directly, and the memcpy reads the pixel as one native-order integer.
uint32_t Canvas::pixel(int x, int y) const {
  cairo_surface_flush(surface_.get());
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  uint32_t value;
  std::memcpy(&value, data + y * stride + x * 4, 4);
  return value;
}

// Neither flushes nor marks the surface dirty, which would be costly per pixel. A caller flushes
// before its loop and calls cairo_surface_mark_dirty after it, as blit does.
void Canvas::setPixel(int x, int y, uint32_t argb) {
  unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  std::memcpy(data + y * stride + x * 4, &argb, 4);
}

// Replaces target pixels outright, transparent ones included, with no blending. Whatever falls
// outside this canvas is skipped.
void Canvas::blit(const Canvas& source, int x, int y, int extrude) {
  cairo_surface_flush(surface_.get());
  cairo_surface_flush(source.surface());
  const int w = source.width(), h = source.height();
  for (int sy = -extrude; sy < h + extrude; ++sy) {
    const int ty = y + sy;
    if (ty < 0 || ty >= height_) continue;
    // Clamping to the nearest source row makes the extruded border. With h = 10 and extrude = 2,
    // rows -2 and -1 read row 0, and rows 10 and 11 read row 9. Columns do the same, so corners
    // are filled too.
    const int cy = sy < 0 ? 0 : (sy >= h ? h - 1 : sy);
    for (int sx = -extrude; sx < w + extrude; ++sx) {
      const int tx = x + sx;
      if (tx < 0 || tx >= width_) continue;
      const int cx = sx < 0 ? 0 : (sx >= w ? w - 1 : sx);
      setPixel(tx, ty, source.pixel(cx, cy));
    }
  }
  cairo_surface_mark_dirty(surface_.get());
}

namespace {
// Cairo hands over the PNG in pieces, and closure is the string they are gathered in.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

std::string Canvas::pngBytes() const {
  std::string out;
  if (!surface_) return out;
  cairo_surface_flush(surface_.get());
  // A failed encoding drops the partial bytes, so an empty string is the sign of failure.
  if (cairo_surface_write_to_png_stream(surface_.get(), appendBytes, &out) != CAIRO_STATUS_SUCCESS)
    out.clear();
  return out;
}

bool parseColor(const std::string& text, double rgba[4]) {
  if (text.size() != 7 && text.size() != 9) return false;
  if (text[0] != '#') return false;
  // strtoul alone would accept signs, spaces and trailing text, so each digit is checked first. On
  // a false return rgba is left as it was.
  for (size_t i = 1; i < text.size(); ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  const unsigned long v = std::strtoul(text.c_str() + 1, nullptr, 16);
  if (text.size() == 7) {
    rgba[0] = ((v >> 16) & 0xff) / 255.0;
    rgba[1] = ((v >> 8) & 0xff) / 255.0;
    rgba[2] = (v & 0xff) / 255.0;
    rgba[3] = 1.0;
  } else {
    rgba[0] = ((v >> 24) & 0xff) / 255.0;
    rgba[1] = ((v >> 16) & 0xff) / 255.0;
    rgba[2] = ((v >> 8) & 0xff) / 255.0;
    rgba[3] = (v & 0xff) / 255.0;
  }
  return true;
}

// Turns the name's hash into a hue, saturation and value, then converts those to red, green and
// blue. The three are taken from different bits of the hash, so they vary largely independently.
void colorForName(const std::string& name, double rgb[3]) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  // Hue from the hash; saturation and value kept in a calm band so captions stay readable.
  const double h = (hash % 360) / 60.0;
  const double s = 0.45 + ((hash >> 9) % 20) / 100.0;
  const double v = 0.78 + ((hash >> 17) % 12) / 100.0;
  const double c = v * s;
  const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  const double m = v - c;
  double r = 0, g = 0, b = 0;
  // h lies in 0 up to but not including 6, one unit per sector of the colour wheel, so default is
  // sector 5. A hash remainder of 90 gives h = 1.5 and x = c / 2, and case 1 yields a yellowish
  // green.
  switch (static_cast<int>(h)) {
    case 0:
      r = c, g = x;
      break;
    case 1:
      r = x, g = c;
      break;
    case 2:
      g = c, b = x;
      break;
    case 3:
      g = x, b = c;
      break;
    case 4:
      r = x, b = c;
      break;
    default:
      r = c, b = x;
      break;
  }
  rgb[0] = r + m;
  rgb[1] = g + m;
  rgb[2] = b + m;
}

}  // namespace artgen
