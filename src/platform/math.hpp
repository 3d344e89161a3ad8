// Small value types shared by the whole engine: vectors, colours, rectangles.
#pragma once
#include <cmath>

namespace nf {

// Plain value types with small inline operations that return new values, apart from the compound
// assignments, which change the left side. Vec2 is the base of the rest: Vec3 widens from it and
// narrows back through xy(), and the two rectangle types test Vec2 points against their edges.
struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  Vec2 Normalized() const {
    const float len = Length();
    // A vector too short to have a reliable direction gives zero, which also avoids dividing by
    // zero; callers must expect a result that is not of unit length.
    return len > 1e-5f ? Vec2{x / len, y / len} : Vec2{};
  }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}  // NOLINT: 2D points widen freely
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  // Drops z.
  constexpr Vec2 xy() const { return {x, y}; }
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
inline constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// Turns v by `degrees` counter-clockwise.
inline Vec2 Rotate(Vec2 v, float degrees) {
  // The cosine and sine take radians. Turning (1, 0) by 90 gives about (0, 1).
  const float r = degrees * kDegToRad;
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Expects lo <= hi; a NaN fails both comparisons and comes back unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// t is not limited to 0..1, so Lerp(0, 10, 1.5) gives 15.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }

struct Color {
  // The default is opaque white.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color Rgb(unsigned rgb, float alpha = 1.0f) {
    // Takes 0xRRGGBB: 0xFF8000 gives red 1, green 128/255 or about 0.502, and blue 0.
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
  }
};

// An axis-aligned box: centre and full size.
struct Bounds {
  Vec2 center;
  // Must not be negative, or Min() would lie beyond Max() and Contains would reject every point.
  Vec2 size;
  Vec2 Min() const { return center - size * 0.5f; }
  Vec2 Max() const { return center + size * 0.5f; }
  bool Contains(Vec2 p) const {
    const Vec2 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
  }
  // A point inside comes back as it is. For a box centred on (0, 0) with size (2, 2), (5, 0.5)
  // gives (1, 0.5).
  Vec2 ClosestPoint(Vec2 p) const {
    const Vec2 lo = Min(), hi = Max();
    return {Clamp(p.x, lo.x, hi.x), Clamp(p.y, lo.y, hi.y)};
  }
};

// A rectangle in screen pixels: origin at the bottom left, y up.
struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
  // Both edges count as inside, so rectangles that touch share the points on their common edge.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

}  // namespace nf
