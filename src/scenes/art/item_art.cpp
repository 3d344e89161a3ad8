// Pickups: the gold coin and the four power-up badges, each a rounded square
// in its own colour with a white icon, so none is ever taken for a coin.
#include <array>

#include "scenes/art/art.hpp"
#include "scenes/art/canvas.hpp"

namespace nf::art {
namespace {

constexpr float kPixelsPerUnit = 160;
using paint::Darker;
using paint::Lighter;

// ---------------------------------------------------------------- coin

SpritePtr PaintCoin() {
  Canvas c("Coin", {kCoinSize, kCoinSize}, kPixelsPerUnit);
  const float r = kCoinSize * 0.5f - 0.03f;
  const float face = r * 0.74f;
  c.Shadow({0, -0.025f}, {r + 0.02f, r + 0.015f}, 0.5f, Color{0, 0, 0.05f, 0.45f});
  c.Circle({0, 0}, r, Color::Rgb(0xa87a08));
  // The rim is lit from above, the face below it is sunk: light at its foot.
  c.Circle({0, 0}, r * 0.93f, c.Vertical(Color::Rgb(0xfff09a), Color::Rgb(0xdca214), r, -r));
  c.Circle({0, 0}, face + 0.012f, Color::Rgb(0xb8860e));
  c.Circle({0, 0}, face, c.Vertical(Color::Rgb(0xf2b81c), Color::Rgb(0xffe066), face, -face));
  // An embossed star: dark below right, light above left, gold on top.
  const float star = face * 0.78f, notch = star * 0.45f;
  c.Star({0.012f, -0.014f}, star, notch, 5, 0, Color{0.58f, 0.4f, 0.02f, 0.85f});
  c.Star({-0.008f, 0.01f}, star, notch, 5, 0, Color::Rgb(0xfff4b8));
  c.Star({0, 0}, star * 0.96f, notch * 0.96f, 5, 0, c.Vertical(Color::Rgb(0xffe470), Color::Rgb(0xf2b01c), star, -star));
  c.Glow({-r * 0.45f, r * 0.5f}, r * 0.35f, Color{1, 1, 1, 0.8f});
  return c.Done();
}

// ---------------------------------------------------------------- badge icons

// Icons are drawn in one flat paint, twice: a dark drop shadow, then white.
using IconFn = void (*)(Canvas&, Vec2 at, const paint::Paint& ink, Color badge);

void MissileIcon(Canvas& c, Vec2 o, const paint::Paint& ink, Color badge) {
  const std::array<Vec2, 11> rocket = {{{0, 0.2f}, {0.06f, 0.1f}, {0.06f, -0.06f}, {0.13f, -0.15f}, {0.13f, -0.19f},
                                        {0.04f, -0.14f}, {-0.04f, -0.14f}, {-0.13f, -0.19f}, {-0.13f, -0.15f},
                                        {-0.06f, -0.06f}, {-0.06f, 0.1f}}};
  std::array<Vec2, 11> at;
  for (std::size_t i = 0; i < at.size(); ++i) at[i] = rocket[i] + o;
  c.Polygon(at, ink);
  const std::array<Vec2, 3> flame = {{o + Vec2{-0.035f, -0.155f}, o + Vec2{0.035f, -0.155f}, o + Vec2{0, -0.235f}}};
  c.Polygon(flame, ink);
  c.Circle(o + Vec2{0, 0.045f}, 0.026f, badge);
}

void BombIcon(Canvas& c, Vec2 o, const paint::Paint& ink, Color badge) {
  c.Circle(o + Vec2{-0.03f, -0.045f}, 0.14f, ink);
  const std::array<Vec2, 4> cap = {{o + Vec2{0.03f, 0.1f}, o + Vec2{0.1f, 0.03f}, o + Vec2{0.14f, 0.07f},
                                    o + Vec2{0.07f, 0.14f}}};
  c.Polygon(cap, ink);
  c.Capsule(o + Vec2{0.105f, 0.105f}, o + Vec2{0.135f, 0.16f}, 0.016f, ink);
  c.Star(o + Vec2{0.15f, 0.185f}, 0.065f, 0.02f, 4, 45, ink);
  // A glint on the lit side of the shell.
  c.Capsule(o + Vec2{-0.12f, -0.02f}, o + Vec2{-0.08f, 0.045f}, 0.016f, badge);
}

void LaserIcon(Canvas& c, Vec2 o, const paint::Paint& ink, Color badge) {
  // The beam as the weapon shows it: a white-hot core between two fainter rays.
  c.Capsule(o + Vec2{0, -0.2f}, o + Vec2{0, 0.2f}, 0.055f, ink);
  for (float x : {-0.115f, 0.115f}) c.Capsule(o + Vec2{x, -0.13f}, o + Vec2{x, 0.13f}, 0.022f, ink);
  c.Capsule(o + Vec2{0, -0.15f}, o + Vec2{0, 0.15f}, 0.014f, badge);
}

void HiddenGunsIcon(Canvas& c, Vec2 o, const paint::Paint& ink, Color badge) {
  const float tops[3] = {0.1f, 0.17f, 0.1f};
  for (int i = 0; i < 3; ++i) {
    const float x = 0.11f * static_cast<float>(i - 1);
    c.Capsule(o + Vec2{x, -0.06f}, o + Vec2{x, tops[i]}, 0.036f, ink);
  }
  c.RoundedRect(o + Vec2{0, -0.12f}, {0.34f, 0.1f}, 0.035f, ink);
  c.Capsule(o + Vec2{-0.12f, -0.12f}, o + Vec2{0.12f, -0.12f}, 0.012f, badge);
}

struct BadgeRecipe {
  const char* name;
  Color color;
  IconFn icon;
};

// In BadgeKind's order.
constexpr std::array<BadgeRecipe, 4> kBadges = {{
    {"MissileBadge", Color::Rgb(0xdc1f3c), MissileIcon},
    {"BombBadge", Color::Rgb(0xff6a00), BombIcon},
    {"LaserBadge", Color::Rgb(0x1fc6f2), LaserIcon},
    {"HiddenGunsBadge", Color::Rgb(0x34c759), HiddenGunsIcon},
}};

SpritePtr PaintBadge(const BadgeRecipe& recipe) {
  Canvas c(recipe.name, {kBadgeSize, kBadgeSize}, kPixelsPerUnit);
  const float side = kBadgeSize - 0.07f;
  const float corner = side * 0.28f;
  const Color color = recipe.color;
  c.Shadow({0, -0.03f}, {side * 0.56f, side * 0.54f}, 0.45f, Color{0, 0, 0.05f, 0.5f});
  c.RoundedRect({0, 0.005f}, {side, side}, corner, Darker(color, 0.5f));
  const float inner = side - 0.05f;
  c.RoundedRect({0, 0.01f}, {inner, inner}, corner * 0.85f,
                c.Vertical(Lighter(color, 0.3f), Darker(color, 0.12f), inner * 0.5f, -inner * 0.5f));
  // Gloss over the upper half.
  c.RoundedRect({0, inner * 0.24f}, {inner - 0.05f, inner * 0.44f}, corner * 0.7f,
                c.Vertical(Color{1, 1, 1, 0.35f}, Color{1, 1, 1, 0.04f}, inner * 0.46f, 0));
  recipe.icon(c, {0.012f, -0.016f}, Color{0, 0, 0.08f, 0.35f}, Color{0, 0, 0, 0});
  recipe.icon(c, {0, 0}, Color{1, 1, 1, 1}, Darker(color, 0.1f));
  return c.Done();
}

}  // namespace

SpritePtr CoinSprite() {
  static const SpritePtr sprite = PaintCoin();
  return sprite;
}

SpritePtr ItemBadgeSprite(BadgeKind kind) {
  static const std::array<SpritePtr, 4> sprites = {PaintBadge(kBadges[0]), PaintBadge(kBadges[1]),
                                                   PaintBadge(kBadges[2]), PaintBadge(kBadges[3])};
  return sprites[static_cast<std::size_t>(kind)];
}

}  // namespace nf::art
