// The bullet: a hot capsule in a warm glow with a fading trail, added to the
// light of whatever is behind it.
#include <array>

#include "scenes/art/art.hpp"
#include "scenes/art/canvas.hpp"

namespace nf::art {
namespace {

constexpr float kPixelsPerUnit = 200;
constexpr Vec2 kSpriteSize{0.34f, 0.84f};
// The capsule's middle sits above the sprite's, leaving room for the trail.
constexpr float kCoreY = 0.05f;

SpritePtr PaintBullet() {
  Canvas c("Bullet", kSpriteSize, kPixelsPerUnit);
  const float half = kBulletSize.y * 0.5f - kBulletSize.x * 0.5f;
  const Vec2 top{0, kCoreY + half}, bottom{0, kCoreY - half};
  const float r = kBulletSize.x * 0.5f;
  const Color glow = Color::Rgb(0xff9d2e);

  const float tailY = -kSpriteSize.y * 0.5f + 0.02f;
  const std::array<Vec2, 3> trail = {{{-r * 0.9f, bottom.y}, {r * 0.9f, bottom.y}, {0, tailY}}};
  c.Polygon(trail, c.Vertical(Color{1, 0.78f, 0.35f, 0.55f}, Color{1, 0.5f, 0.15f, 0}, bottom.y, tailY));
  c.GlowCapsule(top, bottom, kSpriteSize.x * 0.5f - 0.01f, Color{glow.r, glow.g, glow.b, 1});
  c.Capsule(top, bottom, r, c.Vertical(Color::Rgb(0xfff3b0), Color::Rgb(0xffc23a), top.y + r, bottom.y - r));
  c.Capsule(top + Vec2{0, -r * 0.3f}, bottom + Vec2{0, r * 0.5f}, r * 0.55f, Color{1, 1, 1, 1});
  return c.Done({0.5f, (kCoreY + kSpriteSize.y * 0.5f) / kSpriteSize.y}, true);
}

}  // namespace

SpritePtr BulletSprite() {
  static const SpritePtr sprite = PaintBullet();
  return sprite;
}

}  // namespace nf::art
