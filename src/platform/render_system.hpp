// Sprites, particles and text (placeholder until the renderer lands).
#pragma once

namespace nf {
class World;
class RenderSystem {
 public:
  explicit RenderSystem(World& world) : world_(world) {}
  void Update(float) {}
 private:
  [[maybe_unused]] World& world_;
};
}  // namespace nf
