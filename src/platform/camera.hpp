// The orthographic main camera: converts between world units, viewport
// coordinates (0 to 1 across the visible screen) and screen pixels.
#pragma once
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace nf {

class Camera : public Component {
 public:
  // Half the visible height in world units.
  float orthographicSize = 5.0f;
  Color backgroundColor = Color::Rgb(0x0b1030);

  float Aspect() const;
  Vec2 Center() const;
  Vec2 HalfExtents() const { return {orthographicSize * Aspect(), orthographicSize}; }

  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 ScreenToViewportPoint(Vec3 screen) const;
  Vec3 ViewportToScreenPoint(Vec3 viewport) const;
  // World units per screen pixel.
  float UnitsPerPixel() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace nf
