// Geometry.h - plain 2D values: points, sizes, rectangles and the affine transform of the node tree.
#pragma once

#include <cmath>

namespace engine {

// Supplies the 2D arithmetic for positions, extents, boxes and transforms as small values that are
// copied freely. A rectangle is an origin at its minimum corner plus a size, and its tests work on
// the edges derived from those. A transform maps points, is chained with operator* and undone with
// inverse(). Default construction gives zeros, except for the transform, which starts as the
// identity.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(const Vec2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(const Vec2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // Exact comparison; for computed positions that may differ by rounding, use fuzzyEquals().
  constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

  float length() const { return std::sqrt(x * x + y * y); }
  float distance(const Vec2& o) const { return (*this - o).length(); }
  // Tests each axis alone, so the tolerance is a square, not a circle: (3, 4) equals (0, 0) within
  // 4 although their distance is 5.
  bool fuzzyEquals(const Vec2& o, float tolerance) const {
    return std::fabs(x - o.x) <= tolerance && std::fabs(y - o.y) <= tolerance;
  }

  static const Vec2 ZERO;
  static const Vec2 ANCHOR_MIDDLE;
  static const Vec2 ANCHOR_BOTTOM_LEFT;
};
// Allows the factor on the left as well, as in 2.0f * v.
inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }
inline const Vec2 Vec2::ZERO{0.0f, 0.0f};
inline const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline const Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.0f, 0.0f};

using Point = Vec2;

struct Size {
  float width = 0.0f;
  float height = 0.0f;

  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}

  constexpr Size operator*(float s) const { return {width * s, height * s}; }
  constexpr Size operator/(float s) const { return {width / s, height / s}; }
  constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  constexpr bool operator!=(const Size& o) const { return !(*this == o); }

  static const Size ZERO;
};
inline const Size Size::ZERO{0.0f, 0.0f};

struct Rect {
  Vec2 origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
  constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

  // The min and max edges are in order only while width and height are not negative; with a
  // negative width containsPoint() matches nothing.
  float getMinX() const { return origin.x; }
  float getMidX() const { return origin.x + size.width / 2.0f; }
  float getMaxX() const { return origin.x + size.width; }
  float getMinY() const { return origin.y; }
  float getMidY() const { return origin.y + size.height / 2.0f; }
  float getMaxY() const { return origin.y + size.height; }

  // Edges included, as a touch on the border of a button hits it.
  bool containsPoint(const Vec2& p) const {
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
  }
  // True unless a gap separates the two on some axis. Touching counts: x from 0 to 10 meets x from
  // 10 to 15, as 10 < 10 is false.
  bool intersectsRect(const Rect& r) const {
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
  }
  constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }

  static const Rect ZERO;
};
inline const Rect Rect::ZERO{0.0f, 0.0f, 0.0f, 0.0f};

// x' = a*x + c*y + tx, y' = b*x + d*y + ty
struct AffineTransform {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

  Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this after `inner`: (this * inner)(p) == this(inner(p)).
  AffineTransform operator*(const AffineTransform& in) const {
    // Order matters: a move by 10 times a scale by 2 takes x = 1 to 12, while the scale times the
    // move takes it to 22.
    return {a * in.a + c * in.b, b * in.a + d * in.b,        a * in.c + c * in.d,
            b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
  }
  AffineTransform inverse() const {
    const float det = a * d - b * c;
    // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse; the
    // identity is returned instead, which also avoids dividing by zero.
    if (det == 0.0f) return {};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset is undone after the linear part is inverted, so it passes through that part too.
    // For scale 2 and tx 10, det is 4, ia is 0.5 and the new tx is -5, which takes 12 back to 1.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }

  static const AffineTransform IDENTITY;
};
// Empty braces suffice, as the member defaults already form the identity.
inline const AffineTransform AffineTransform::IDENTITY{};

}  // namespace engine
