// The ball: a neutral shaded disc that the palette colour tints, and the
// untinted gloss laid over it.
#include <cmath>

#include "scenes/art/art.hpp"
#include "scenes/art/canvas.hpp"

namespace nf::art {
namespace {

constexpr float kPixelsPerUnit = 96;

float SmoothStep(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Brightness at q (in radii from the centre, image y down). A multiplied tint
// can only darken, so the lit half stays at full white and the shading lives
// on the far side and the rim; the middle is exactly white.
float BallLight(Vec2 q) {
  const Vec2 lit{-0.36f, -0.40f};
  float v = 1 - 0.5f * SmoothStep(0.6f, 1.55f, (q - lit).Length());
  // Light thrown back from below keeps the dark side from going flat.
  const float r = q.Length();
  const float back = Clamp01((q.x * 0.45f + q.y * 0.9f) / std::fmax(r, 1e-4f));
  v += 0.12f * back * SmoothStep(0.62f, 0.9f, r) * (1 - SmoothStep(0.9f, 0.98f, r));
  const float edge = 1 - r;
  constexpr float kRim = 0.12f;
  if (edge < kRim) {
    const float t = 1 - Clamp01(edge / kRim);
    v *= 1 - 0.42f * t * t;
  }
  return Clamp01(v);
}

void ShadeDisc(Sprite& s, Vec2 center, float radius) {
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const Vec2 p{x + 0.5f, y + 0.5f};
      const float coverage = Clamp01(0.5f - ((p - center).Length() - radius));
      if (coverage <= 0) continue;
      const float v = BallLight((p - center) / radius);
      paint::BlendOver(s, x, y, {v, v, v, 1}, coverage);
    }
  }
}

SpritePtr PaintBall() {
  Canvas c("Ball", {kBallSize, kBallSize}, kPixelsPerUnit);
  const float room = kBallSize * 0.5f - kBallRadius;
  c.Shadow({0.02f, -room * 0.8f}, {kBallRadius + room * 0.6f, kBallRadius + room * 0.4f}, 0.4f,
           Color{0, 0, 0.05f, 0.5f});
  ShadeDisc(c.Target(), c.Px({0, 0}), c.Len(kBallRadius));
  return c.Done();
}

SpritePtr PaintGloss() {
  Canvas c("BallGloss", {kBallSize, kBallSize}, kPixelsPerUnit);
  const float r = kBallRadius;
  // A broad soft sheen, a brighter core and one sharp glint: wet plastic.
  c.Shadow({-0.34f * r, 0.4f * r}, {0.5f * r, 0.36f * r}, 0.9f, Color{1, 1, 1, 0.38f});
  c.Shadow({-0.38f * r, 0.46f * r}, {0.24f * r, 0.16f * r}, 0.7f, Color{1, 1, 1, 0.55f});
  c.Circle({-0.44f * r, 0.5f * r}, 0.07f * r, Color{1, 1, 1, 0.85f});
  // A thin bright edge on the lit side reads as a rim light.
  c.Ring({0, 0}, 0.955f * r, 0.03f * r,
         c.Radial(Color{1, 1, 1, 0.4f}, Color{1, 1, 1, 0}, {-0.6f * r, 0.6f * r}, 1.1f * r));
  return c.Done();
}

}  // namespace

SpritePtr BallSprite() {
  static const SpritePtr sprite = PaintBall();
  return sprite;
}

SpritePtr BallGlossSprite() {
  static const SpritePtr sprite = PaintGloss();
  return sprite;
}

}  // namespace nf::art
