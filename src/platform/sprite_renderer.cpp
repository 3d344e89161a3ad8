// Placing a sprite by its pivot: the pivot sits at the object's position and
// the sprite turns about it.
#include "platform/sprite_renderer.hpp"

#include <cmath>

#include "platform/camera.hpp"
#include "platform/draw_context.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"

namespace nf {

SpriteRenderer::Placement SpriteRenderer::Place(float scale, Vec2 squash, float extraDegrees) const {
  const Transform& t = GetTransform();
  const Vec2 lossy = t.LossyScale();
  const Vec2 size{sprite->worldSize.x * std::fabs(lossy.x * squash.x) * scale,
                  sprite->worldSize.y * std::fabs(lossy.y * squash.y) * scale};
  // From the pivot to the box centre; a mirror (flag or negative scale) mirrors it too.
  Vec2 toCenter{(0.5f - sprite->pivot.x) * size.x, (0.5f - sprite->pivot.y) * size.y};
  if (flipX != (lossy.x * squash.x < 0)) toCenter.x = -toCenter.x;
  if (lossy.y * squash.y < 0) toCenter.y = -toCenter.y;
  const float degrees = t.EulerAngles().z + extraDegrees;
  return {t.Position().xy() + Rotate(toCenter, degrees), size, degrees};
}

Bounds SpriteRenderer::WorldBounds() const {
  if (!sprite) return {GetTransform().Position().xy(), {0, 0}};
  const Placement p = Place(1);
  const float r = p.degrees * kDegToRad;
  const float c = std::fabs(std::cos(r)), s = std::fabs(std::sin(r));
  return {p.center, {p.size.x * c + p.size.y * s, p.size.x * s + p.size.y * c}};
}

void SpriteRenderer::Draw(DrawContext& ctx, const Camera& camera) {
  if (!sprite || (color.a <= 0 && flash.a <= 0)) return;
  // A flat sprite turned about its x or y axis (a spinning coin) is seen
  // foreshortened by the camera looking straight down z, and from behind
  // past a quarter turn: mirrored.
  const Vec3 turn = GetTransform().EulerAngles();
  const float seenX = std::cos(turn.y * kDegToRad), seenY = std::cos(turn.x * kDegToRad);
  const Placement p = Place(drawScale, {seenX, seenY}, drawDegrees);
  if (p.size.x <= 0 || p.size.y <= 0) return;  // seen edge on
  const float pixelsPerUnit = 1.0f / camera.UnitsPerPixel();
  const Vec3 at = camera.WorldToScreenPoint(p.center);
  const Vec2 px = p.size * pixelsPerUnit;
  const ScreenRect rect{at.x - px.x * 0.5f, at.y - px.y * 0.5f, px.x, px.y};
  // Off screen: skip, the software renderer would still walk the edges.
  const float reach = std::max(px.x, px.y);
  const ScreenSize& screen = GetWorld().screen;
  if (at.x + reach < 0 || at.y + reach < 0 || at.x - reach > screen.width || at.y - reach > screen.height) return;

  const Vec2 lossy = GetTransform().LossyScale();
  SpriteDrawOptions options;
  options.degrees = p.degrees;
  options.flipX = flipX != (lossy.x * seenX < 0);
  options.flipY = lossy.y * seenY < 0;
  // A pulse, a flicker or a spin changes the drawn size frame by frame.
  options.passing = drawScale != 1 || seenX != 1 || seenY != 1;
  if (color.a > 0) ctx.DrawSprite(*sprite, rect, color, options);
  if (flash.a > 0) ctx.DrawSilhouette(*sprite, rect, {flash.r, flash.g, flash.b, flash.a * color.a}, options);
}

// Its image is made ready with the next drawn frame, not at its first draw.
void SpriteRenderer::OnCreate() { GetWorld().Render().PrepareSprite(sprite); }
void SpriteRenderer::OnReserve() { GetWorld().Render().PrepareSprite(sprite); }
void SpriteRenderer::OnEnable() { GetWorld().Render().Add(*this); }
void SpriteRenderer::OnDisable() { GetWorld().Render().Remove(*this); }

}  // namespace nf
