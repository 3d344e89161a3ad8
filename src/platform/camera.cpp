// Orthographic camera conversions. Screen pixels have their origin at the
// bottom left with y up, like viewport coordinates.
#include "platform/camera.hpp"

#include "platform/scene_object.hpp"
#include "platform/world.hpp"

namespace nf {

// Converts points between world, viewport and screen space for an orthographic view centred on the
// object's position, and offers the camera as the world's main one while enabled. World and screen
// conversions both pass through viewport space, where 0 to 1 spans the view, and z is carried
// along unchanged.
float Camera::Aspect() const {
  const ScreenSize& s = GetWorld().screen;
  return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

Vec2 Camera::Center() const { return Object().transform.Position().xy(); }

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec2 c = Center(), half = HalfExtents();
  // With centre x 2 and half-width 4, world x 6 gives (6 - 2) / 8 + 0.5 = 1, the right edge.
  return {(world.x - c.x) / (2 * half.x) + 0.5f, (world.y - c.y) / (2 * half.y) + 0.5f, world.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
  const Vec2 c = Center(), half = HalfExtents();
  return {c.x + (viewport.x - 0.5f) * 2 * half.x, c.y + (viewport.y - 0.5f) * 2 * half.y, viewport.z};
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
  const ScreenSize& s = GetWorld().screen;
  return {screen.x / static_cast<float>(s.width), screen.y / static_cast<float>(s.height), screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
  const ScreenSize& s = GetWorld().screen;
  return {viewport.x * static_cast<float>(s.width), viewport.y * static_cast<float>(s.height), viewport.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

float Camera::UnitsPerPixel() const {
  const ScreenSize& s = GetWorld().screen;
  // orthographicSize is half the view's height: size 5 on 1000 pixels gives 0.01.
  return 2 * orthographicSize / static_cast<float>(s.height);
}

void Camera::OnEnable() {
  // The first camera enabled keeps the role; later ones do not replace it.
  if (!GetWorld().MainCamera()) GetWorld().SetMainCamera(this);
}

void Camera::OnDisable() {
  if (GetWorld().MainCamera() == this) GetWorld().SetMainCamera(nullptr);
}

}  // namespace nf
