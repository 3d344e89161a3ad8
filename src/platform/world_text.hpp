// WorldText: a text label drawn in the world pass at its object's position,
// sized in world units so that it grows and shrinks with its object's scale.
#pragma once
#include <string>

#include "platform/component.hpp"
#include "platform/draw_context.hpp"
#include "platform/math.hpp"
#include "platform/render_system.hpp"

namespace nf {

class WorldText : public Component, public WorldDrawable {
 public:
  // Short texts (a ball's count) stay inside the string's own buffer, so
  // rewriting them in play allocates nothing.
  std::string text;
  // Height of the glyphs in world units at scale 1; multiplied by the
  // object's lossy scale (the larger axis), so a label on a shrinking ball
  // shrinks with it.
  float worldHeight = 0.45f;
  Color color{1, 1, 1, 1};
  // Outline width as a share of the drawn height; 0 for none.
  float outlineShare = 0.12f;
  Color outlineColor{0.05f, 0.05f, 0.12f, 0.9f};
  // Draws above the sprite it labels.
  int sortingOrder = 10;

  // Eye only: a multiplier on the drawn height that never reaches the logic.
  float drawScale = 1;

  // Draws the label `peak` times larger at once, easing back to normal over
  // `seconds` of world time. Works out the size when drawn, so it costs
  // nothing per frame and needs no frame call.
  void Pop(float peak = 1.3f, float seconds = 0.12f);
  // The pop's multiplier at this moment of world time (1 when none runs).
  float PopScale() const;

  // The drawn glyph height in screen pixels with `camera`, all scales applied.
  float PixelHeight(const Camera& camera) const;

  int SortingOrder() const override { return sortingOrder; }
  void Draw(DrawContext& ctx, const Camera& camera) override;

  void OnCreate() override;
  void OnReserve() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Has the glyphs of every size this label can shrink to made ready.
  void PrepareGlyphs();

  double popStart_ = -1;
  float popPeak_ = 1;
  float popSeconds_ = 0;
};

}  // namespace nf
