// Drawing by code into a sprite's RGBA pixels at start-up: anti-aliased
// shapes (circles, shaded balls, capsules, rings, polygons, stars) and fills.
// Coordinates are the image's pixels: origin at the top left, y down.
#pragma once
#include <span>

#include "platform/math.hpp"
#include "platform/sprite.hpp"

namespace nf::paint {

// A rectangle in image pixels, origin top left.
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
};

// What a shape is filled with: one colour, or a vertical or radial gradient
// laid over the image's pixels (not the shape's own box).
struct Paint {
  enum class Kind { Solid, Vertical, Radial };
  Kind kind = Kind::Solid;
  Color a;           // solid colour; the gradient's top or inner colour
  Color b;           // the gradient's bottom or outer colour
  Vec2 from, to;     // vertical: y of a in from.y, of b in to.y; radial: centre, (radius, 0)

  Paint(Color solid) : a(solid), b(solid) {}  // NOLINT: a colour is a paint
  static Paint Vertical(Color top, Color bottom, float topY, float bottomY);
  static Paint Radial(Color inner, Color outer, Vec2 center, float radius);
  Color At(Vec2 p) const;

 private:
  Paint() = default;
};

// Light falling from the top left on a ball.
struct BallShading {
  float highlight = 0.6f;   // how far the lit spot goes towards white
  float shade = 0.3f;       // how much darker the far side gets
  float rimWidth = 0.14f;   // part of the radius
  float rimDarken = 0.45f;  // how much darker the rim's outer edge is
};

Color Lighter(Color c, float amount);  // towards white
Color Darker(Color c, float amount);   // towards black
Color Mix(Color a, Color b, float t);

// Straight-alpha "over" of one pixel with `color` at `alpha` (its own alpha
// not applied): keeps edge colours true on a transparent image.
void BlendOver(Sprite& sprite, int x, int y, Color color, float alpha);
// Every pixel becomes `color` (no blending), e.g. transparent to start over.
void Clear(Sprite& sprite, Color color = {0, 0, 0, 0});
void FillCircle(Sprite& sprite, Vec2 center, float radius, const Paint& paint);
void ShadedCircle(Sprite& sprite, Vec2 center, float radius, Color base, const BallShading& shading = {});
// An ellipse that fades out over its outer `softness` part (0..1 of the radii).
void SoftShadow(Sprite& sprite, Vec2 center, Vec2 radii, float softness, Color color);
// Light that falls off smoothly from the centre to nothing at `radius`.
void GlowDot(Sprite& sprite, Vec2 center, float radius, Color color);
void FillRoundedRect(Sprite& sprite, PixelRect rect, float cornerRadius, const Paint& paint);
// Any simple polygon (convex or not), points in either winding.
void FillPolygon(Sprite& sprite, std::span<const Vec2> points, const Paint& paint);
// From `p` to the polygon's outline, negative inside: what FillPolygon's
// edges are anti-aliased by.
float PolygonDistance(std::span<const Vec2> points, Vec2 p);
void FillCapsule(Sprite& sprite, Vec2 a, Vec2 b, float radius, const Paint& paint);
// From `p` to the segment a-b: what FillCapsule's edges are anti-aliased by.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b);
void StrokeRing(Sprite& sprite, Vec2 center, float radius, float thickness, const Paint& paint);
// A star or a spiked ball: `points` tips at `outerRadius`, notches at
// `innerRadius`; the first tip points up, turned by `degrees` clockwise.
void FillStar(Sprite& sprite, Vec2 center, float outerRadius, float innerRadius, int points, float degrees,
              const Paint& paint);
void VerticalGradient(Sprite& sprite, PixelRect rect, Color top, Color bottom);
void VerticalGradient(Sprite& sprite, Color top, Color bottom);

// Gives fully transparent pixels the colour of a neighbour, so that filtered
// scaling does not pull a dark fringe in from transparent black.
void BleedEdges(Sprite& sprite);

}  // namespace nf::paint
