// The launchable weapons and the ship's parts: missile, laser beam, spiked
// bomb, engine flame and gun barrel.
#include <array>
#include <cmath>

#include "scenes/art/art.hpp"
#include "scenes/art/canvas.hpp"

namespace nf::art {
namespace {

using paint::Darker;
using paint::Lighter;

// ---------------------------------------------------------------- missile

// Points of the flame and the rocket, y up from the sprite's middle; the
// rocket's body spans kBodyTop..kBodyBottom and the flame hangs below it.
constexpr float kNoseTip = 0.72f, kBodyTop = 0.34f, kBodyBottom = -0.26f, kFlameTip = -0.74f;
// Shared by the body, its red band and the base of the nose, so their sides line up when the width
// changes.
constexpr float kBodyHalfWidth = 0.11f;

// Painted before the fins and body, which then cover the upper part of the glow.
void MissileFlame(Canvas& c) {
  for (int i = 0; i < 4; ++i) {
    // The glows shrink as they descend, from radius 0.24 at y -0.32 to 0.12 at y -0.59. The last
    // one ends at -0.71, just short of kFlameTip.
    c.Glow({0, kBodyBottom - 0.06f - 0.09f * i}, 0.24f - 0.04f * i, Color{1, 0.5f, 0.12f, 0.7f});
  }
  const std::array<Vec2, 5> outer = {{{-0.09f, kBodyBottom}, {0.09f, kBodyBottom}, {0.06f, kBodyBottom - 0.2f},
                                      {0, kFlameTip}, {-0.06f, kBodyBottom - 0.2f}}};
  // The lower colour has zero alpha, so the flame thins out to nothing at its tip instead of
  // ending in a hard point.
  c.Polygon(outer, c.Vertical(Color::Rgb(0xffc53a), Color{1, 0.3f, 0.05f, 0}, kBodyBottom, kFlameTip));
  const std::array<Vec2, 3> inner = {{{-0.05f, kBodyBottom}, {0.05f, kBodyBottom}, {0, kBodyBottom - 0.28f}}};
  c.Polygon(inner, c.Vertical(Color{1, 1, 0.9f, 1}, Color{1, 0.85f, 0.4f, 0}, kBodyBottom, kBodyBottom - 0.28f));
}

void MissileFins(Canvas& c, Color red) {
  for (float side : {-1.0f, 1.0f}) {
    // The root sits at 0.08, inside the body's half width of 0.11, so the body painted later hides
    // the joint. Multiplying x by side mirrors the fin.
    const std::array<Vec2, 4> fin = {{{side * 0.08f, -0.02f},
                                      {side * 0.23f, -0.22f},
                                      {side * 0.23f, -0.3f},
                                      {side * 0.08f, -0.23f}}};
    c.Polygon(fin, c.Vertical(Lighter(red, 0.2f), Darker(red, 0.35f), -0.02f, -0.3f));
  }
}

void MissileBody(Canvas& c, Color red) {
  const Color metal = Color::Rgb(0xdfe5ee);
  c.RoundedRect({0, (kBodyTop + kBodyBottom) * 0.5f}, {2 * kBodyHalfWidth, kBodyTop - kBodyBottom}, 0.03f, metal);
  // A cylinder: a lit stripe on the left, a shaded one on the right.
  c.Capsule({-0.045f, kBodyTop - 0.02f}, {-0.045f, kBodyBottom + 0.04f}, 0.025f, Color{1, 1, 1, 0.85f});
  // Its right edge is at 0.075 + 0.03 = 0.105, just inside the body's side at 0.11; a wider stripe
  // would spill over the outline.
  c.Capsule({0.075f, kBodyTop - 0.02f}, {0.075f, kBodyBottom + 0.03f}, 0.03f, Color{0.3f, 0.35f, 0.45f, 0.45f});
  c.RoundedRect({0, -0.12f}, {2 * kBodyHalfWidth, 0.06f}, 0.01f, red);
  // Spans y -0.30 to -0.25, overlapping the body's foot by 0.01 and covering the flat root of the
  // flame.
  c.RoundedRect({0, kBodyBottom - 0.015f}, {0.15f, 0.05f}, 0.015f, Color::Rgb(0x3a4150));
  const std::array<Vec2, 9> nose = {{{0, kNoseTip},
                                     {0.05f, kNoseTip - 0.07f},
                                     {0.09f, kNoseTip - 0.17f},
                                     {kBodyHalfWidth, kNoseTip - 0.28f},
                                     {kBodyHalfWidth, kBodyTop},
                                     {-kBodyHalfWidth, kBodyTop},
                                     {-kBodyHalfWidth, kNoseTip - 0.28f},
                                     {-0.09f, kNoseTip - 0.17f},
                                     {-0.05f, kNoseTip - 0.07f}}};
  // The gradient's centre lies left of the axis, matching the lit stripe on the body.
  c.Polygon(nose, c.Radial(Lighter(red, 0.45f), Darker(red, 0.3f), {-0.04f, kNoseTip - 0.18f}, 0.3f));
  c.Circle({0, 0.14f}, 0.055f, Color::Rgb(0x28303f));
  c.Circle({0, 0.14f}, 0.04f, c.Radial(Color::Rgb(0xbff4ff), Color::Rgb(0x2f8fd8), {-0.015f, 0.155f}, 0.05f));
}

// The order of the three calls is the stacking order. Done moves the sprite out of the canvas, so
// nothing can be drawn after it.
SpritePtr PaintMissile() {
  Canvas c("Missile", kMissileSize, 128);
  const Color red = Color::Rgb(0xe8313c);
  MissileFlame(c);
  MissileFins(c, red);
  MissileBody(c, red);
  return c.Done();
}

// ---------------------------------------------------------------- laser

SpritePtr PaintLaser() {
  Canvas c("Laser", kLaserSize, 64);
  // Holding the ends back by half the width leaves room for round caps: any radius up to half the
  // sprite's width stays inside the image.
  const float reach = kLaserSize.y * 0.5f - kLaserSize.x * 0.5f;
  const Vec2 top{0, reach}, bottom{0, -reach};
  const Color cyan = Color::Rgb(0x38d9ff);
  // Layers of falling light around a white-hot core.
  c.GlowCapsule(top, bottom, 0.245f, Color{cyan.r, cyan.g, cyan.b, 1});
  // Each capsule is narrower than the one before and leaves a band of it visible. The white core,
  // at 0.035 * 64, is only about 2.2 pixels in radius.
  c.Capsule(top, bottom, 0.1f, Color{cyan.r, cyan.g, cyan.b, 0.75f});
  c.Capsule(top, bottom, 0.07f, Lighter(cyan, 0.6f));
  c.Capsule(top, bottom, 0.035f, Color{1, 1, 1, 1});
  return c.Done({0.5f, 0.5f}, true);
}

// ---------------------------------------------------------------- bomb

// A cone from the shell out to its tip, lit on one flank and shaded on the
// other, with a hot tip: eight of them make the spin easy to follow.
void BombSpike(Canvas& c, float degrees, float root, float tip, Color steel) {
  // Angles run clockwise from straight up: 0 gives (0, 1) and 90 gives (1, 0). The vector side is
  // dir turned another quarter clockwise, so it points right for an upright spike.
  const float a = degrees * kDegToRad;
  const Vec2 dir{std::sin(a), std::cos(a)};
  const Vec2 side{dir.y, -dir.x};
  const Vec2 left = dir * root - side * 0.1f, right = dir * root + side * 0.1f, end = dir * tip;
  // Both halves share the edge from the middle of the root to the tip. The lit half is fixed to
  // the spike, not to a direction in the image.
  const std::array<Vec2, 3> lit = {{left, end, dir * root}};
  const std::array<Vec2, 3> dark = {{dir * root, end, right}};
  c.Polygon(lit, Lighter(steel, 0.3f));
  c.Polygon(dark, Darker(steel, 0.45f));
  // This dot passes the tip by 0.01, which the 0.03 margin in PaintBomb leaves room for.
  c.Circle(end - dir * 0.02f, 0.03f, Color::Rgb(0xffb13b));
}

SpritePtr PaintBomb() {
  Canvas c("Bomb", {kBombSize, kBombSize}, 128);
  const float tip = kBombSize * 0.5f - 0.03f;
  const float body = tip * 0.62f;
  const Color steel = Color::Rgb(0x5d6b82);
  constexpr int kSpikes = 8;
  // The spikes stand 45 degrees apart. Their roots start at 0.8 of the shell's radius, so the
  // shell painted next overlaps them and no gap shows.
  for (int i = 0; i < kSpikes; ++i) BombSpike(c, (360.0f / kSpikes) * i, body * 0.8f, tip, steel);
  c.Circle({0, 0}, body + 0.025f, Darker(steel, 0.65f));
  c.Circle({0, 0}, body, c.Radial(Lighter(steel, 0.45f), Darker(steel, 0.55f), {-0.08f, 0.09f}, body * 1.3f));
  // A hatch and a warning light that turn with the bomb, so its spin shows.
  c.Ring({0, 0}, body * 0.55f, 0.03f, Darker(steel, 0.6f));
  // Four bolts at 45, 135, 225 and 315 degrees, at the same radius as the ring.
  for (int i = 0; i < 4; ++i) {
    const float a = (45.0f + 90.0f * i) * kDegToRad;
    c.Circle(Vec2{std::sin(a), std::cos(a)} * (body * 0.55f), 0.03f, Lighter(steel, 0.55f));
  }
  // Spikes repeat every 45 degrees and bolts every 90, but this light appears once, so a full turn
  // can be told from a partial one.
  c.Glow({0, body * 0.74f}, 0.13f, Color{1, 0.2f, 0.1f, 1});
  c.Circle({0, body * 0.74f}, 0.045f, Color::Rgb(0xff3b30));
  c.Circle({-0.012f, body * 0.74f + 0.012f}, 0.016f, Color{1, 0.9f, 0.85f, 1});
  // The sheen reaches about 0.97 of the shell's radius from the middle, so it does not spill onto
  // the spikes.
  c.Glow({-body * 0.4f, body * 0.4f}, body * 0.4f, Color{1, 1, 1, 0.3f});
  return c.Done();
}

// ---------------------------------------------------------------- ship parts

SpritePtr PaintEngineGlow() {
  Canvas c("EngineGlow", kEngineGlowSize, 160);
  // The pivot below is computed from top, so moving the flame's root moves the attachment point
  // with it.
  const float top = kEngineGlowSize.y * 0.5f - 0.1f, tail = -kEngineGlowSize.y * 0.5f + 0.02f;
  const float halfWidth = kEngineGlowSize.x * 0.5f - 0.01f;
  c.GlowCapsule({0, top - 0.1f}, {0, top - 0.3f}, halfWidth, Color{1, 0.5f, 0.12f, 0.75f});
  const std::array<Vec2, 5> flame = {{{-0.1f, top}, {0.1f, top}, {0.075f, top - 0.18f}, {0, tail}, {-0.075f, top - 0.18f}}};
  // Flame and core both fade to zero alpha at their lower ends, the core after 0.3 units, leaving
  // the hottest light at the nozzle.
  c.Polygon(flame, c.Vertical(Color::Rgb(0xffd060), Color{1, 0.45f, 0.08f, 0}, top, tail));
  const std::array<Vec2, 3> core = {{{-0.055f, top}, {0.055f, top}, {0, top - 0.3f}}};
  c.Polygon(core, c.Vertical(Color{1, 1, 1, 1}, Color{1, 0.9f, 0.6f, 0}, top, top - 0.3f));
  // The pivot sits on the flame's root: the nozzle.
  return c.Done({0.5f, (top + kEngineGlowSize.y * 0.5f) / kEngineGlowSize.y}, true);
}

SpritePtr PaintGun() {
  Canvas c("Gun", kGunSize, 200);
  const float top = kGunSize.y * 0.5f - 0.02f, bottom = -kGunSize.y * 0.5f + 0.02f;
  const Color metal = Color::Rgb(0x7d8899);
  c.RoundedRect({0, bottom + 0.08f}, {0.15f, 0.16f}, 0.03f,
                c.Vertical(Lighter(metal, 0.2f), Darker(metal, 0.45f), bottom + 0.16f, bottom));
  // The barrel runs from bottom + 0.12 to top, so it overlaps the 0.16 high base by 0.04 whatever
  // the gun's length.
  c.RoundedRect({0, (top + bottom) * 0.5f + 0.06f}, {0.08f, top - bottom - 0.12f}, 0.02f, Darker(metal, 0.15f));
  c.Capsule({-0.016f, top - 0.05f}, {-0.016f, bottom + 0.18f}, 0.01f, Color{1, 1, 1, 0.6f});
  // Painted last so that the muzzle covers the upper end of the light streak.
  c.RoundedRect({0, top - 0.03f}, {0.11f, 0.06f}, 0.015f, Darker(metal, 0.5f));
  return c.Done();
}

}  // namespace

// The first call paints the image and later calls hand out the same stored pointer, so every user
// shares one sprite. The getters below work the same way.
SpritePtr MissileSprite() {
  static const SpritePtr sprite = PaintMissile();
  return sprite;
}

SpritePtr LaserSprite() {
  static const SpritePtr sprite = PaintLaser();
  return sprite;
}

SpritePtr BombSprite() {
  static const SpritePtr sprite = PaintBomb();
  return sprite;
}

SpritePtr EngineGlowSprite() {
  static const SpritePtr sprite = PaintEngineGlow();
  return sprite;
}

SpritePtr GunSprite() {
  static const SpritePtr sprite = PaintGun();
  return sprite;
}

}  // namespace nf::art
