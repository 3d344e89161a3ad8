// A scene object's place: position, scale and rotation (three angles in
// degrees), local to the parent; world values walk up the parent chain.
#pragma once
#include "platform/math.hpp"

namespace nf {

class Transform {
 public:
  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }
  Vec3 LocalEulerAngles() const { return localEuler_; }
  void SetLocalEulerAngles(Vec3 e) { localEuler_ = e; }

  // World position; depth (z) adds up along the chain like x and y.
  Vec3 Position() const;
  void SetPosition(Vec3 world);
  // The world rotation; only the angle about z turns a 2D object.
  Vec3 EulerAngles() const;
  void SetEulerAngles(Vec3 world);
  // The product of the scales up the chain.
  Vec2 LossyScale() const;

  // The local up axis (0, 1) in world space.
  Vec2 Up() const { return Rotate({0, 1}, EulerAngles().z); }
  // Turns the object so that its up axis points along `direction`.
  void SetUp(Vec2 direction);
  // A local direction turned into world space (rotation only, no scale).
  Vec3 TransformDirection(Vec3 local) const;

  const Transform* Parent() const { return parent_; }

 private:
  friend class SceneObject;
  Transform* parent_ = nullptr;
  Vec3 localPosition_;
  Vec3 localScale_{1, 1, 1};
  Vec3 localEuler_;
};

}  // namespace nf
