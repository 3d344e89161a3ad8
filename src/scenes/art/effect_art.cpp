// Particle looks: the ball explosion, the bullet's hit sparks and a collected
// coin's sparkle, all additive light on a shared spark image.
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
constexpr Color kCoinGold = Color::Rgb(0xffc43a);

// What sets one effect apart; all of them are additive light on the spark
// image with a ring, drawn at the effects' sorting order.
struct SparkLook {
  ParticleSystem::Main main;
  int burstCount;
  float spreadDegrees;
  float sizeOverLifetimeEnd;
  float ringRadius;
  Color ringColor;
};

// GameManager returns an effect to its pool after the multiplier in seconds:
// the base lifetime and a multiplier of 1 keep the two in step.
const SparkLook kBallExplosion{
    // Fast out of the ball's middle, then held back: the cloud covers the
    // ball within a few frames and stops spreading before it fades.
    {.startLifetime = 0.7f, .startLifetimeMultiplier = 1, .startSpeedMin = 3.5f, .startSpeedMax = 11,
     .startSizeMin = 0.2f, .startSizeMax = 0.65f, .startColorA = kEmber, .startColorB = kSparkWhite,
     .gravity = 3, .drag = 3.5f, .maxParticles = 64},
    56, 360, 0.15f, 1.9f, Color{1, 0.88f, 0.65f, 0.85f}};

// A few sparks in a cone and a small flash ring at the point of impact.
const SparkLook kBulletHit{
    {.startLifetime = 0.35f, .startLifetimeMultiplier = 1, .startSpeedMin = 2, .startSpeedMax = 6,
     .startSizeMin = 0.08f, .startSizeMax = 0.2f, .startColorA = Color::Rgb(0xffcf4a), .startColorB = kWhite,
     .gravity = 0, .drag = 5, .maxParticles = 12},
    10, 70, 0.3f, 0.3f, Color{1, 0.9f, 0.6f, 0.6f}};

// Short enough to be over while the coin is still on its way to the counter.
const SparkLook kCoinSparkle{
    {.startLifetime = 0.45f, .startLifetimeMultiplier = 1, .startSpeedMin = 1.5f, .startSpeedMax = 4,
     .startSizeMin = 0.12f, .startSizeMax = 0.3f, .startColorA = kCoinGold, .startColorB = kSparkWhite,
     .gravity = 2, .drag = 4, .maxParticles = 16},
    14, 360, 0.2f, 0.55f, Color{1, 0.85f, 0.35f, 0.7f}};

void Apply(ParticleSystem& system, const SparkLook& look) {
  system.main = look.main;
  system.burstCount = look.burstCount;
  system.spreadDegrees = look.spreadDegrees;
  system.sprite = SparkSprite();
  system.additive = true;
  system.sizeOverLifetimeEnd = look.sizeOverLifetimeEnd;
  system.ring = true;
  system.ringRadius = look.ringRadius;
  system.ringColor = look.ringColor;
  system.sortingOrder = kEffectSortingOrder;
}

}  // namespace

void SetupBallExplosion(ParticleSystem& system) { Apply(system, kBallExplosion); }

void TintBallExplosion(ParticleSystem& system, Color ballColor) {
  system.main.startColorA = paint::Lighter({ballColor.r, ballColor.g, ballColor.b, 1}, 0.1f);
  system.main.startColorB = kSparkWhite;
  system.ringColor = paint::Lighter({ballColor.r, ballColor.g, ballColor.b, 0.85f}, 0.55f);
}

void SetupBulletHit(ParticleSystem& system) { Apply(system, kBulletHit); }

void SetupCoinSparkle(ParticleSystem& system) { Apply(system, kCoinSparkle); }

}  // namespace nf::art
