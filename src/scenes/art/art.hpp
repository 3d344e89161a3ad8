// The look of the play field, drawn by code: ball, bullet, coin, item badges,
// weapons, particle effects and the starry background.
// Every sprite is painted once, on first use, and shared by all worlds.
#pragma once
#include <functional>
#include <vector>

#include "platform/math.hpp"
#include "platform/sprite.hpp"

namespace nf {
class Camera;
class DrawContext;
class ParticleSystem;
class World;
}  // namespace nf

namespace nf::art {

// Sizes in world units at scale 1. The camera shows a 9 x 16 unit field.
inline constexpr float kBallSize = 2.3f;       // a quarter of the field's width
inline constexpr float kBallRadius = 1.07f;    // of the drawn disc: the collider's radius
inline constexpr float kCoinSize = 0.7f;
inline constexpr float kBadgeSize = 0.75f;     // about half a small ball
// The bullet's bright core; its sprite (0.34 x 0.84) adds the glow and the trail.
inline constexpr Vec2 kBulletSize{0.12f, 0.45f};
inline constexpr Vec2 kMissileSize{0.5f, 1.5f};   // with its flame
inline constexpr Vec2 kLaserSize{0.5f, 16.0f};
inline constexpr float kBombSize = 1.3f;       // tip to tip of the spikes
inline constexpr Vec2 kEngineGlowSize{0.42f, 0.75f};
inline constexpr Vec2 kGunSize{0.16f, 0.5f};

// ---------------------------------------------------------------- balls

// A neutral white ball, lit from the top left, with a darker rim and a soft
// shadow: SpriteRenderer::color tints it. Its middle is pure white, so a
// tinted ball shows the tint there.
SpritePtr BallSprite();
// The glint and sheen that a tint cannot make: drawn untinted just above the
// ball (a child object, one sorting order higher), same size as BallSprite.
SpritePtr BallGlossSprite();
// Eight saturated colours whose lightness steps apart as well as their hue,
// so that colour-blind players still tell them apart.
std::vector<Color> BallPalette();

// ---------------------------------------------------------------- field objects

// A short glowing capsule with a faint trail below, additive. The object's
// position is the middle of the capsule.
SpritePtr BulletSprite();
// A gold disc with a rim and an embossed star.
SpritePtr CoinSprite();

enum class BadgeKind { Missile, Bomb, Laser, HiddenGuns };
// A rounded square badge with a white icon: missile red, bomb orange, laser
// cyan, hidden guns green. Never round, so never taken for a coin.
SpritePtr ItemBadgeSprite(BadgeKind kind);

// ---------------------------------------------------------------- weapons and ship parts

// A rocket pointing up with a flame below; the position is the rocket's middle.
SpritePtr MissileSprite();
// A tall bright beam, additive.
SpritePtr LaserSprite();
// A spiked sphere whose spikes and lit band show its spin.
SpritePtr BombSprite();
// A soft flame for a ship's engine, additive, hanging down from its pivot
// near the top: put the pivot on the nozzle and flicker it by drawScale.
SpritePtr EngineGlowSprite();
// A gun barrel pointing up, muzzle at the top.
SpritePtr GunSprite();

// ---------------------------------------------------------------- effects

// Effects draw over the balls, bullets and ship.
inline constexpr int kEffectSortingOrder = 50;

// A warm burst with white sparks and a ring that widens and fades; lives its
// base lifetime with a multiplier of 1. Call on a template's system before it
// is created, so that its particle array is sized once.
void SetupBallExplosion(ParticleSystem& system);
// Colours an explosion after the ball that burst: its colour, lit, and white.
// Allocates nothing; safe to call at every explosion.
void TintBallExplosion(ParticleSystem& system, Color ballColor);
// A few short bright sparks in a cone around the object's up axis.
void SetupBulletHit(ParticleSystem& system);
// A small burst of gold sparks and a gold ring where a coin is taken; over
// well before the coin's flight to the counter ends.
void SetupCoinSparkle(ParticleSystem& system);

// ---------------------------------------------------------------- background

// The night sky at `seconds`: a gradient from night blue to violet and two
// depths of stars drifting down. Allocates nothing.
void DrawBackground(DrawContext& ctx, const Camera& camera, double seconds);
// For RenderSystem::background: draws the sky at the world's clock.
std::function<void(DrawContext&, const Camera&)> MakeBackground(World& world);

}  // namespace nf::art
