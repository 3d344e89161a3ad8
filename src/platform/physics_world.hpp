// Trigger physics (placeholder until the Box2D world lands).
#pragma once

namespace nf {
class World;
class PhysicsWorld {
 public:
  explicit PhysicsWorld(World& world) : world_(world) {}
  void Step() {}
 private:
  [[maybe_unused]] World& world_;
};
}  // namespace nf
