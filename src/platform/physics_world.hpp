// Trigger physics: the shapes of every live collider, the contacts that began
// in a frame, and circle overlap queries.
#pragma once
#include <memory>
#include <vector>

#include "platform/math.hpp"

namespace nf {

class Collider;
class World;

class PhysicsWorld {
 public:
  // Every world has one; colliders find it through their component's world.
  explicit PhysicsWorld(World& world);
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;
  ~PhysicsWorld();

  // Frame step 3: reads the transforms of live colliders, finds what met
  // during the frame, then hands each contact that began to both objects, in
  // the same order on every run with the same inputs. Each collider is swept
  // in a straight line from where the last step saw it (or from where it was
  // switched on since) to where it is now, both sides' moves counted, so no
  // speed or frame time carries a shape past another. A contact begins when
  // two shapes meet anywhere on the way and did not touch at the last step;
  // it carries on while they touch at each step. A contact is dropped when either collider
  // went off before its turn came (an earlier contact's handler deactivated
  // it); a side that goes off while the other side handles the same contact
  // is skipped.
  void Step();

  // Copies moves, scale, offset and radius changes in without stepping, for a
  // query that must see objects moved since the last step.
  void SyncTransforms();

  // The first live collider on a layer in `layerMask` whose shape overlaps the
  // circle, or null. Sees colliders where the last step (or sync) put them, or
  // where they were when switched on since. Polygons carry Box2D's skin of
  // 0.01 units, so a query that grazes a polygon within that distance hits it.
  Collider* OverlapCircle(Vec2 center, float radius, unsigned layerMask);
  // Every such collider, in no particular order; `out` is emptied first.
  int OverlapCircleAll(Vec2 center, float radius, unsigned layerMask, std::vector<Collider*>& out);

  // The pairs of colliders whose boxes, each round its sweep, overlapped at
  // the last step (touching or not) and whose filters meet, for benchmarks.
  int ContactCount() const;

 private:
  friend class Collider;
  struct Impl;

  void Enable(Collider& collider);
  void Disable(Collider& collider);
  void Release(Collider& collider);

  std::unique_ptr<Impl> impl_;
};

}  // namespace nf
