// Particle looks: the ball explosion and the bullet's hit sparks, both
// additive light on a shared spark image.
#include "platform/particle_system.hpp"
#include "platform/sprite_painter.hpp"
#include "scenes/art/art.hpp"
#include "scenes/art/canvas.hpp"

namespace nf::art {
namespace {

// A soft dot with a white-hot middle: light, not a disc.
SpritePtr SparkSprite() {
  static const SpritePtr sprite = [] {
    Canvas c("Spark", {1, 1}, 64);
    c.Glow({0, 0}, 0.5f, Color{1, 1, 1, 1});
    c.Glow({0, 0}, 0.22f, Color{1, 1, 1, 1});
    c.Circle({0, 0}, 0.08f, Color{1, 1, 1, 1});
    return c.Done({0.5f, 0.5f}, true);
  }();
  return sprite;
}

constexpr Color kEmber = Color::Rgb(0xff6a1a);
constexpr Color kWhite{1, 1, 1, 1};
// Warm white: where sparks pile up, the added light turns white.
constexpr Color kSparkWhite = Color::Rgb(0xfff0b8);

}  // namespace

void SetupBallExplosion(ParticleSystem& system) {
  ParticleSystem::Main& m = system.main;
  // GameManager returns the effect to its pool after the multiplier in
  // seconds: the base lifetime and a multiplier of 1 keep the two in step.
  m.startLifetime = 0.7f;
  m.startLifetimeMultiplier = 1;
  // Fast out of the ball's middle, then held back: the cloud covers the ball
  // within a few frames and stops spreading before it fades.
  m.startSpeedMin = 3.5f;
  m.startSpeedMax = 11;
  m.startSizeMin = 0.2f;
  m.startSizeMax = 0.65f;
  m.startColorA = kEmber;
  m.startColorB = kSparkWhite;
  m.gravity = 3;
  m.drag = 3.5f;
  m.maxParticles = 64;
  system.burstCount = 56;
  system.spreadDegrees = 360;
  system.sprite = SparkSprite();
  system.additive = true;
  system.sizeOverLifetimeEnd = 0.15f;
  system.ring = true;
  system.ringRadius = 1.9f;
  system.ringColor = Color{1, 0.88f, 0.65f, 0.85f};
  system.sortingOrder = kEffectSortingOrder;
}

void TintBallExplosion(ParticleSystem& system, Color ballColor) {
  system.main.startColorA = paint::Lighter({ballColor.r, ballColor.g, ballColor.b, 1}, 0.1f);
  system.main.startColorB = kSparkWhite;
  system.ringColor = paint::Lighter({ballColor.r, ballColor.g, ballColor.b, 0.85f}, 0.55f);
}

void SetupBulletHit(ParticleSystem& system) {
  ParticleSystem::Main& m = system.main;
  m.startLifetime = 0.35f;
  m.startLifetimeMultiplier = 1;
  m.startSpeedMin = 2;
  m.startSpeedMax = 6;
  m.startSizeMin = 0.08f;
  m.startSizeMax = 0.2f;
  m.startColorA = Color::Rgb(0xffcf4a);
  m.startColorB = kWhite;
  m.gravity = 0;
  m.drag = 5;
  m.maxParticles = 12;
  system.burstCount = 10;
  system.spreadDegrees = 70;
  system.sprite = SparkSprite();
  system.additive = true;
  system.sizeOverLifetimeEnd = 0.3f;
  // A small flash ring marks the point of impact.
  system.ring = true;
  system.ringRadius = 0.3f;
  system.ringColor = Color{1, 0.9f, 0.6f, 0.6f};
  system.sortingOrder = kEffectSortingOrder;
}

}  // namespace nf::art
