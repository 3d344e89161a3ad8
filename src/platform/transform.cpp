// World-space transform math for 2D objects in a hierarchy.
#include "platform/transform.hpp"

#include <cmath>

namespace nf {

Vec3 Transform::Position() const {
  if (!parent_) return localPosition_;
  const Vec3 base = parent_->Position();
  const Vec2 scale = parent_->LossyScale();
  // The offset is scaled by the parent's whole chain before it is turned: local (2, 0) under scale
  // 3 and 90 degrees becomes (6, 0), then (0, 6).
  const Vec2 offset = Rotate({localPosition_.x * scale.x, localPosition_.y * scale.y}, parent_->EulerAngles().z);
  return {base.x + offset.x, base.y + offset.y, base.z + localPosition_.z};
}

void Transform::SetPosition(Vec3 world) {
  if (!parent_) {
    localPosition_ = world;
    return;
  }
  const Vec3 base = parent_->Position();
  const Vec2 scale = parent_->LossyScale();
  const Vec2 offset = Rotate({world.x - base.x, world.y - base.y}, -parent_->EulerAngles().z);
  // Undoes Position() in reverse order, rotation first and then scale. An axis with zero scale
  // cannot be divided out, so its local value becomes 0.
  localPosition_ = {scale.x != 0 ? offset.x / scale.x : 0, scale.y != 0 ? offset.y / scale.y : 0, world.z - base.z};
}

Vec3 Transform::EulerAngles() const {
  if (!parent_) return localEuler_;
  // Angles add per component and are not wrapped, so 350 plus 20 reads 370.
  return parent_->EulerAngles() + localEuler_;
}

void Transform::SetEulerAngles(Vec3 world) {
  localEuler_ = parent_ ? world - parent_->EulerAngles() : world;
}

Vec2 Transform::LossyScale() const {
  Vec2 s{localScale_.x, localScale_.y};
  for (const Transform* p = parent_; p; p = p->parent_) {
    s.x *= p->localScale_.x;
    s.y *= p->localScale_.y;
  }
  return s;
}

void Transform::SetUp(Vec2 direction) {
  // A zero vector has no angle, so the current rotation stays.
  if (direction.x == 0 && direction.y == 0) return;
  Vec3 e = EulerAngles();
  // Up turned by angle a is (-sin a, cos a), hence the swapped arguments; direction (1, 0) gives
  // -90.
  e.z = std::atan2(-direction.x, direction.y) * kRadToDeg;
  SetEulerAngles(e);
}

Vec3 Transform::TransformDirection(Vec3 local) const {
  const Vec2 d = Rotate(local.xy(), EulerAngles().z);
  return {d.x, d.y, local.z};
}

}  // namespace nf
