// A sprite drawn at its object's place in the world, with world bounds for the
// game logic and draw-time effects (pop, flash) that never touch that logic.
#pragma once
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/render_system.hpp"
#include "platform/sprite.hpp"

namespace nf {

class SpriteRenderer : public Component, public WorldDrawable {
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(SpritePtr sprite_, int sortingOrder_ = 0)
      : sprite(std::move(sprite_)), sortingOrder(sortingOrder_) {}

  SpritePtr sprite;  // swap by assigning
  Color color{1, 1, 1, 1};
  int sortingOrder = 0;
  bool flipX = false;  // mirrors about the object's position

  // Eye only: a pop scales the drawn image, a flash lays colour over it.
  float drawScale = 1;
  // Eye only: degrees added to the object's turn when drawn (a bullet drawn
  // along its flight), never seen by the bounds.
  float drawDegrees = 0;
  Color flash{1, 1, 1, 0};

  // The box the sprite covers in the world at the object's current lossy
  // scale and rotation (the box around the turned sprite). Empty without a sprite.
  Bounds WorldBounds() const;

  int SortingOrder() const override { return sortingOrder; }
  void Draw(DrawContext& ctx, const Camera& camera) override;

  void OnCreate() override;
  void OnReserve() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Placement {
    Vec2 center;  // of the unturned sprite's box
    Vec2 size;
    float degrees;
  };
  // `squash` shrinks the box per axis about the pivot, and mirrors it where
  // negative: for drawing only.
  Placement Place(float scale, Vec2 squash = {1, 1}, float extraDegrees = 0) const;
};

}  // namespace nf
