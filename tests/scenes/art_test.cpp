// The field art: painted sizes in world units, the ball palette, a tinted
// ball on screen, pickups that cannot be confused, effect timings, the sky.
#include "scenes/art/art.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera.hpp"
#include "platform/headless/offscreen_target.hpp"
#include "platform/particle_system.hpp"
#include "platform/scene.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/texture.hpp"
#include "drawn_world_fixture.hpp"

namespace nf {
namespace {

// ---------------------------------------------------------------- helpers

std::uint8_t AlphaAt(const Sprite& s, int x, int y) {
  // Pixels lie row by row with four bytes each, alpha last: in an image 10 wide, x 2 and y 1 give
  // byte (10 + 2) * 4 + 3 = 51. Nothing checks the range, so x and y must lie inside the image.
  return s.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4 + 3];
}

// The box of pixels at or above `minAlpha`, in world units, with its centre
// relative to the sprite's pivot (y up).
struct Painted {
  // Width and height of the box.
  Vec2 size;
  // Near zero when the body sits in the middle of its object.
  Vec2 centerFromPivot;
  float fill = 0;  // share of the box that is painted
};

// The box starts inside out (x0 at the width, x1 at -1), so the first pixel that passes sets both
// ends and later ones can only widen it.
Painted Measure(const Sprite& s, std::uint8_t minAlpha) {
  int x0 = s.width, y0 = s.height, x1 = -1, y1 = -1, count = 0;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      if (AlphaAt(s, x, y) < minAlpha) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      ++count;
    }
  }
  // No pixel passed. Going on would turn the inside-out box into a negative size: a width of 100
  // gives -1 - 100 + 1 = -100 columns.
  if (x1 < 0) return {};
  const Vec2 unit{s.worldSize.x / s.width, s.worldSize.y / s.height};
  // Both ends belong to the box, hence the + 1: columns 3 to 5 are three pixels wide.
  const Vec2 size{(x1 - x0 + 1) * unit.x, (y1 - y0 + 1) * unit.y};
  // Image rows run top down; the pivot counts from the bottom left.
  const Vec2 center{(x0 + x1 + 1) * 0.5f * unit.x, s.worldSize.y - (y0 + y1 + 1) * 0.5f * unit.y};
  // The pivot is stored as a fraction of the sprite, so it is scaled to world units before it is
  // subtracted from the centre.
  const Vec2 pivot{s.pivot.x * s.worldSize.x, s.pivot.y * s.worldSize.y};
  return {size, center - pivot, static_cast<float>(count) / ((x1 - x0 + 1) * (y1 - y0 + 1))};
}

// The most opaque pixel on the image's outer border: art that reaches the
// border is cut off there and shows a hard edge on screen.
int BorderAlpha(const Sprite& s) {
  int most = 0;
  // The unary plus turns the bytes into int, because the list form of std::max needs one type
  // throughout. Corners are read twice, which does not change a maximum.
  for (int x = 0; x < s.width; ++x) most = std::max({most, +AlphaAt(s, x, 0), +AlphaAt(s, x, s.height - 1)});
  for (int y = 0; y < s.height; ++y) most = std::max({most, +AlphaAt(s, 0, y), +AlphaAt(s, s.width - 1, y)});
  return most;
}

// The colour a player sees an object as: the mean of its opaque, coloured
// pixels (white icons, highlights and the soft shadow left out).
Color BodyColor(const Sprite& s) {
  double sum[3] = {0, 0, 0};
  int n = 0;
  for (std::size_t i = 0; i + 3 < s.rgba.size(); i += 4) {
    const std::uint8_t* p = &s.rgba[i];
    // The gap between the strongest and weakest channel stands for colourfulness: white has 0 and
    // is skipped, (200, 150, 140) has 60 and is skipped too, (220, 150, 140) has 80 and counts.
    if (p[3] < 200 || std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) < 64) continue;
    for (int c = 0; c < 3; ++c) sum[c] += p[c] / 255.0;
    ++n;
  }
  // Avoids a division by zero. Distance ignores alpha, so a sprite without coloured pixels
  // compares as black.
  if (n == 0) return {0, 0, 0, 0};
  return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n), 1};
}

// Straight-line distance in RGB with channels from 0 to 1: black to white is about 1.73, a change
// of 0.1 in one channel is 0.1. Alpha plays no part.
float Distance(Color a, Color b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// CIE lightness L* (0 black to 100 white) of an sRGB colour.
float Lightness(Color c) {
  // The channels must be made linear before they are weighted, since sRGB values are not
  // proportional to light. Grey 0.5 becomes about 0.214, and 116 * cbrt(0.214) - 16 gives a
  // lightness near 53. The two branches below meet at about 8.
  auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  const float y = 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
  return y > 0.008856f ? 116 * std::cbrt(y) - 16 : 903.3f * y;
}

// ---------------------------------------------------------------- sizes

struct SizeCase {
  const char* name;
  SpritePtr sprite;
  std::uint8_t minAlpha;  // what counts as the object's body
  // Both limits are inclusive.
  Vec2 min, max;          // its painted size in world units
};

TEST(FieldArtSizes, PaintedBodiesHaveTheirWorldSizesCentredOnThePivot) {
  // A cutoff of 250 keeps to the nearly opaque core and so leaves soft edges and glows out of the
  // size; 200 lets slightly softer edges count as body.
  const SizeCase cases[] = {
      {"ball disc", art::BallSprite(), 250, {2.1f, 2.1f}, {2.18f, 2.18f}},
      {"coin", art::CoinSprite(), 200, {0.6f, 0.6f}, {0.7f, 0.7f}},
      {"missile badge", art::ItemBadgeSprite(art::BadgeKind::Missile), 200, {0.6f, 0.6f}, {0.8f, 0.8f}},
      {"bomb badge", art::ItemBadgeSprite(art::BadgeKind::Bomb), 200, {0.6f, 0.6f}, {0.8f, 0.8f}},
      {"laser badge", art::ItemBadgeSprite(art::BadgeKind::Laser), 200, {0.6f, 0.6f}, {0.8f, 0.8f}},
      {"hidden guns badge", art::ItemBadgeSprite(art::BadgeKind::HiddenGuns), 200, {0.6f, 0.6f}, {0.8f, 0.8f}},
      {"bullet core", art::BulletSprite(), 250, {0.1f, 0.42f}, {0.14f, 0.48f}},
      {"laser core", art::LaserSprite(), 250, {0.1f, 15.5f}, {0.25f, 16}},
      {"bomb", art::BombSprite(), 200, {1.1f, 1.1f}, {1.3f, 1.3f}},
      {"gun", art::GunSprite(), 200, {0.1f, 0.4f}, {0.16f, 0.5f}},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A sprite with no pixel above the cutoff fails here too, as its box does not reach the lower
    // limits.
    const Painted p = Measure(*c.sprite, c.minAlpha);
    EXPECT_GE(p.size.x, c.min.x);
    EXPECT_LE(p.size.x, c.max.x);
    EXPECT_GE(p.size.y, c.min.y);
    EXPECT_LE(p.size.y, c.max.y);
    // The object's position is the body's middle: collider and sprite agree.
    EXPECT_NEAR(p.centerFromPivot.x, 0, 0.03f);
    EXPECT_NEAR(p.centerFromPivot.y, 0, 0.03f);
  }
}

TEST(FieldArtSizes, ProportionsOfThePlayField) {
  constexpr float kFieldWidth = 9;  // a 9:16 screen with orthographicSize 8
  // The size limits above allow a disc of 2.1 to 2.18, which is 0.233 to 0.242 of the field width
  // and so inside the tolerance around a quarter.
  const float ball = Measure(*art::BallSprite(), 250).size.x;
  EXPECT_NEAR(ball / kFieldWidth, 0.25f, 0.02f) << "a full-size ball is a quarter of the width";
  EXPECT_NEAR(art::kBallRadius * 2, ball, 0.03f) << "the collider radius is the drawn disc's";
  // Items are about half a small ball: balls shrink to about half their size.
  const float badge = Measure(*art::ItemBadgeSprite(art::BadgeKind::Bomb), 200).size.x;
  // With a disc of 2.14 the half-size ball is 1.07 wide, so a badge must lie between about 0.48
  // and 0.80.
  EXPECT_GT(badge, ball * 0.5f * 0.45f);
  EXPECT_LT(badge, ball * 0.5f * 0.75f);
  const Painted bullet = Measure(*art::BulletSprite(), 250);
  EXPECT_GT(bullet.size.y / bullet.size.x, 2.5f) << "bullets are thin";
  // The missile is a rocket taller than wide, with its flame below the body.
  const Painted missile = Measure(*art::MissileSprite(), 200);
  // The missile has no row in the size table, so this ratio is what holds its shape.
  EXPECT_GT(missile.size.y, 2.5f * missile.size.x);
}

TEST(FieldArtSizes, NothingIsCutOffAtTheImageBorder) {
  const std::pair<const char*, SpritePtr> sprites[] = {
      {"ball", art::BallSprite()},         {"gloss", art::BallGlossSprite()},
      {"coin", art::CoinSprite()},         {"missile badge", art::ItemBadgeSprite(art::BadgeKind::Missile)},
      {"bullet", art::BulletSprite()},     {"missile", art::MissileSprite()},
      {"laser", art::LaserSprite()},       {"bomb", art::BombSprite()},
      {"engine", art::EngineGlowSprite()}, {"gun", art::GunSprite()},
  };
  for (const auto& [name, sprite] : sprites) {
    SCOPED_TRACE(name);
    // 12 of 255 is under 5 percent opacity: a soft glow may fade out right at the border, a solid
    // edge may not touch it.
    EXPECT_LE(BorderAlpha(*sprite), 12);
  }
}

TEST(FieldArtSizes, EachKindIsPaintedOnceAndShared) {
  // The pointers are compared, not the pixels: painting a new sprite on each call would fail here
  // even if the images were identical.
  EXPECT_EQ(art::BallSprite(), art::BallSprite());
  EXPECT_EQ(art::ItemBadgeSprite(art::BadgeKind::Laser), art::ItemBadgeSprite(art::BadgeKind::Laser));
  // Guards the sharing from the other side, since one cached sprite for all kinds would pass the
  // line above.
  EXPECT_NE(art::ItemBadgeSprite(art::BadgeKind::Laser), art::ItemBadgeSprite(art::BadgeKind::Bomb));
  // Glows add light; solid objects cover what is behind them.
  EXPECT_TRUE(art::BulletSprite()->additive);
  EXPECT_TRUE(art::LaserSprite()->additive);
  EXPECT_TRUE(art::EngineGlowSprite()->additive);
  EXPECT_FALSE(art::BallSprite()->additive);
  EXPECT_FALSE(art::CoinSprite()->additive);
}

// ---------------------------------------------------------------- palette

TEST(BallPalette, EightSaturatedColoursApartInLightnessAndHue) {
  const std::vector<Color> palette = art::BallPalette();
  ASSERT_EQ(palette.size(), 8u);
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Color c = palette[i];
    SCOPED_TRACE("colour " + std::to_string(i));
    EXPECT_EQ(c.a, 1);
    // The gap between the strongest and weakest channel: a grey has 0, a pure red has 1.
    EXPECT_GE(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 0.6f) << "saturated";
    // Starting at i + 1 visits each of the 28 pairs once. Eight colours at least 4.5 apart need a
    // lightness range of at least 7 * 4.5 = 31.5, which leaves limited room for a ninth.
    for (std::size_t j = i + 1; j < palette.size(); ++j) {
      SCOPED_TRACE("against colour " + std::to_string(j));
      // A player who cannot tell the hues apart still sees one lighter.
      EXPECT_GE(std::fabs(Lightness(c) - Lightness(palette[j])), 4.5f);
      EXPECT_GE(Distance(c, palette[j]), 0.3f);
    }
  }
}

// ---------------------------------------------------------------- on screen

// A 540 x 960 field with the game's camera: 60 pixels per world unit.
class ArtDrawTest : public testing::DrawnWorldFixture<540, 960> {
 protected:
  // Just outside a bullet's core, inside its glow.
  static constexpr float kHalo = art::kBulletSize.x * 0.5f + 0.03f;

  static void AddCamera(Scene& s) {
    SceneObject& o = s.CreateObject("Main Camera");
    o.transform.SetPosition({0, 0, -10});
    Camera& camera = o.AddComponent<Camera>();
    // This is half the visible height: 16 units over 960 pixels make the 60 pixels per unit that
    // At relies on, and 540 pixels make a field 9 units wide.
    camera.orthographicSize = 8;
    // Opaque black adds nothing of its own to the colours that the tests read back.
    camera.backgroundColor = {0, 0, 0, 1};
  }
  // The renderer is returned so that a test can tint or hide it after the scene is set up. Sprites
  // that overlap get different orders, with the higher one in front.
  static SpriteRenderer& Add(Scene& s, SpritePtr sprite, Vec2 at, int order = 0) {
    SceneObject& o = s.CreateObject(sprite->name);
    o.transform.SetPosition(at);
    // The move comes last because the sprite's name is still read above.
    return o.AddComponent<SpriteRenderer>(std::move(sprite), order);
  }
  // Requests a draw, runs the frame that carries it out and copies the result into `frame`. The
  // step also moves the world clock on, which matters to the sky tests. A failed read leaves this
  // method but not the test that called it.
  void Draw() {
    world->RequestDraw();
    Step();
    ASSERT_TRUE(target->ReadPixels(frame));
  }
  // The pixel at world point `w`.
  Color At(Vec2 w) const {
    // World y points up and image rows run down, hence the minus: (0.6, -0.6) lands on pixel (270
    // + 36, 480 + 36) = (306, 516). Points must stay inside 4.5 units sideways and 8 up or down,
    // as the index is not checked.
    const int x = static_cast<int>(kW / 2 + w.x * 60), y = static_cast<int>(kH / 2 - w.y * 60);
    const std::uint8_t* p = &frame.Pixels()[(static_cast<std::size_t>(y) * kW + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
};

TEST_F(ArtDrawTest, ATintedBallShowsItsPaletteColourInTheMiddleAndShadesAway) {
  for (const Color color : art::BallPalette()) {
    SCOPED_TRACE("lightness " + std::to_string(Lightness(color)));
    // A fresh world for each: the shared sprite must draw in every one.
    world = std::make_unique<World>(7);
    // The test framework ran SetUp for the first world only, so the replacement needs it run by
    // hand before a scene is loaded.
    SetUp();
    LoadScene([&](Scene& s) {
      AddCamera(s);
      Add(s, art::BallSprite(), {0, 0}).color = color;
    });
    Draw();
    const Color middle = At({0, 0});
    // 0.04 is about 10 of 255 steps in a single channel, enough for rounding and slight shading.
    EXPECT_LT(Distance(middle, color), 0.04f) << "rgb " << middle.r << " " << middle.g << " " << middle.b;
    // Down and to the right, about 0.85 from the middle and so still on the disc.
    const Color farSide = At({0.6f, -0.6f});
    EXPECT_LT(Lightness(farSide), Lightness(color) - 10) << "the side away from the light is darker";
    // 0.05 units are three pixels inside the collider radius, which keeps the sample on the ball
    // and off the background.
    const Color rim = At({0, -art::kBallRadius + 0.05f});
    EXPECT_LT(Lightness(rim), Lightness(farSide)) << "the rim is darker still";
  }
}

TEST_F(ArtDrawTest, TheGlossLightsTheBallWhereATintCannot) {
  const Color red = art::BallPalette()[0];
  // Up and to the left, about two thirds of the radius from the middle, opposite the far side
  // sampled in the test above.
  const Vec2 glint{-0.44f * art::kBallRadius, 0.5f * art::kBallRadius};
  LoadScene([&](Scene& s) {
    AddCamera(s);
    Add(s, art::BallSprite(), {0, 0}).color = red;
    Add(s, art::BallGlossSprite(), {0, 0}, 1);
  });
  Draw();
  const Color lit = At(glint);
  EXPECT_GT(Lightness(lit), Lightness(red) + 25) << "towards white at the glint";
  // Looser than the 0.04 of the bare ball, because the gloss may spill a little light into the
  // middle.
  EXPECT_LT(Distance(At({0, 0}), red), 0.12f) << "the middle keeps its colour";
}

TEST_F(ArtDrawTest, BulletsAddLightToWhatIsBehindThem) {
  // Kept outside the setup function so that the bullet can be hidden between the two draws.
  SpriteRenderer* bullet = nullptr;
  LoadScene([&](Scene& s) {
    AddCamera(s);
    Add(s, art::BallSprite(), {0, 0}).color = art::BallPalette()[2];
    bullet = &Add(s, art::BulletSprite(), {0.5f, 0}, 1);
  });
  Draw();
  const Color lit = At({0.5f, 0}), halo = At({0.5f + kHalo, 0});
  // Hiding the bullet and leaving the rest alone makes the bullet's own light the difference
  // between the two pictures.
  bullet->color.a = 0;
  Draw();
  const Color plain = At({0.5f, 0}), plainHalo = At({0.5f + kHalo, 0});
  EXPECT_GT(Lightness(lit), Lightness(plain) + 20) << "the core shines on the blue ball";
  EXPECT_GT(halo.r, plainHalo.r + 0.05f) << "a warm halo around it";
  // Equality is allowed because a warm glow may add no blue at all.
  EXPECT_GE(halo.b, plainHalo.b) << "added light never darkens";
}

// ---------------------------------------------------------------- pickups

TEST(Pickups, BadgesAndTheCoinAreToldApartByColourAndShape) {
  struct Pickup {
    const char* name;
    SpritePtr sprite;
  };
  // The coin must stay first: the shape checks below take index 0 as the round one and everything
  // after it as a badge.
  const Pickup pickups[] = {
      {"coin", art::CoinSprite()},
      {"missile", art::ItemBadgeSprite(art::BadgeKind::Missile)},
      {"bomb", art::ItemBadgeSprite(art::BadgeKind::Bomb)},
      {"laser", art::ItemBadgeSprite(art::BadgeKind::Laser)},
      {"hidden guns", art::ItemBadgeSprite(art::BadgeKind::HiddenGuns)},
  };
  for (std::size_t i = 0; i < std::size(pickups); ++i) {
    for (std::size_t j = i + 1; j < std::size(pickups); ++j) {
      SCOPED_TRACE(std::string(pickups[i].name) + " against " + pickups[j].name);
      EXPECT_GT(Distance(BodyColor(*pickups[i].sprite), BodyColor(*pickups[j].sprite)), 0.25f);
    }
  }
  // A disc fills pi/4 of its box; a rounded square nearly all of it.
  EXPECT_LT(Measure(*pickups[0].sprite, 200).fill, 0.82f) << "the coin is round";
  for (std::size_t i = 1; i < std::size(pickups); ++i) {
    SCOPED_TRACE(pickups[i].name);
    // Rounding the corners costs about 0.86 * (radius / side)^2 of the box: a corner radius of a
    // quarter of the side leaves 0.95, and the limit is reached at about 0.37.
    EXPECT_GT(Measure(*pickups[i].sprite, 200).fill, 0.88f) << "a badge is square";
  }
}

TEST(Pickups, BadgeColoursNameTheirPowerUp) {
  // Missile red, bomb orange, laser cyan, hidden guns green.
  const Color missile = BodyColor(*art::ItemBadgeSprite(art::BadgeKind::Missile));
  const Color bomb = BodyColor(*art::ItemBadgeSprite(art::BadgeKind::Bomb));
  const Color laser = BodyColor(*art::ItemBadgeSprite(art::BadgeKind::Laser));
  const Color guns = BodyColor(*art::ItemBadgeSprite(art::BadgeKind::HiddenGuns));
  // Green below half of red keeps it from reading as orange: (0.9, 0.3) passes, (0.9, 0.5) does
  // not.
  EXPECT_GT(missile.r, 2 * missile.g);
  EXPECT_GT(bomb.r, bomb.g);
  EXPECT_GT(bomb.g, bomb.b + 0.15f);
  // Cyan needs blue and green both well above red; blue alone would pass this line but not the
  // next.
  EXPECT_GT(laser.b, laser.r + 0.3f);
  EXPECT_GT(laser.g, laser.r + 0.3f);
  EXPECT_GT(guns.g, guns.r + 0.2f);
  EXPECT_GT(guns.g, guns.b + 0.2f);
}

// ---------------------------------------------------------------- effects

class EffectArtTest : public testing::WorldFixture {
 protected:
  // Builds the effect without playing it, so a test can inspect or tint it first. The angle turns
  // it about z, counterclockwise when positive. `setup` is a plain function pointer, so a lambda
  // with captures cannot be passed.
  ParticleSystem& AddEffect(void (*setup)(ParticleSystem&), Vec2 at = {0, 0}, float degrees = 0) {
    ParticleSystem* system = nullptr;
    LoadScene([&](Scene& s) {
      SceneObject& o = s.CreateObject("Effect");
      o.transform.SetPosition(at);
      o.transform.SetEulerAngles({0, 0, degrees});
      system = &o.AddComponent<ParticleSystem>();
      setup(*system);
    });
    return *system;
  }
};

struct LifeCase {
  const char* name;
  void (*setup)(ParticleSystem&);
  // Inclusive limits for Lifetime(), in seconds.
  float minLife, maxLife;
};

TEST_F(EffectArtTest, BurstsShowInFullAndDieWithinLifetimeTimesMultiplier) {
  const LifeCase cases[] = {
      {"ball explosion", art::SetupBallExplosion, 0.6f, 0.8f},
      {"bullet hit", art::SetupBulletHit, 0.3f, 0.4f},
  };
  for (const LifeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleSystem& effect = AddEffect(c.setup);
    // The pool takes the effect back after the multiplier in seconds.
    EXPECT_EQ(effect.main.startLifetimeMultiplier, 1);
    EXPECT_GE(effect.Lifetime(), c.minLife);
    EXPECT_LE(effect.Lifetime(), c.maxLife);
    EXPECT_TRUE(effect.additive);
    effect.Play();
    // Read before any step: Play releases the whole burst at once, and a particle cap below
    // burstCount would show up as a smaller number.
    EXPECT_EQ(effect.Particles().size(), static_cast<std::size_t>(effect.burstCount)) << "none lost to the cap";
    // Whole frames that fit into the lifetime. At 60 frames per second, 0.71 s gives 42: the
    // effect must still play after 40 frames and be gone after 43, or 0.717 s.
    const int frames = static_cast<int>(std::floor(effect.Lifetime() / kFrame));
    Step(frames - 2);
    EXPECT_TRUE(effect.IsPlaying()) << "still showing near its end";
    Step(3);
    EXPECT_FALSE(effect.IsPlaying()) << "gone once its lifetime is over";
  }
}

TEST_F(EffectArtTest, TheExplosionCoversTheBallWithARing) {
  ParticleSystem& boom = AddEffect(art::SetupBallExplosion);
  EXPECT_TRUE(boom.ring);
  EXPECT_GT(boom.ringRadius, art::kBallRadius) << "the ring widens past the ball";
  boom.Play();
  Step(12);
  float reach = 0;
  // The effect sits at the origin, so the length of a position is its distance from the ball's
  // middle.
  for (const auto& p : boom.Particles()) reach = std::max(reach, p.position.Length());
  EXPECT_GT(reach, art::kBallRadius * 0.8f) << "a fifth of a second in, sparks reach the ball's edge";
}

TEST_F(EffectArtTest, TintingAnExplosionTakesTheBallsColour) {
  ParticleSystem& boom = AddEffect(art::SetupBallExplosion);
  const Color violet = art::BallPalette()[4];
  art::TintBallExplosion(boom, violet);
  const Color a = boom.main.startColorA;
  // Violet has blue far ahead of green, with red in between or higher, so a tint that left the
  // start colour white or grey would fail.
  EXPECT_GT(a.b, a.g + 0.3f);
  EXPECT_GT(a.r, a.g);
  EXPECT_GT(boom.ringColor.b, boom.ringColor.g);
  EXPECT_GT(boom.ringColor.a, 0.5f) << "the ring stays visible";
}

TEST_F(EffectArtTest, HitSparksFlyInAConeAroundTheUpAxis) {
  // Turned to point right (the up axis turned 90 degrees clockwise).
  ParticleSystem& hit = AddEffect(art::SetupBulletHit, {1, 2}, -90);
  hit.Play();
  // With no particles the loop below would pass without checking anything.
  ASSERT_FALSE(hit.Particles().empty());
  for (const auto& p : hit.Particles()) {
    // For a unit vector, x is the cosine of its angle to the right: 40 degrees gives about 0.77,
    // and a larger value means a narrower angle.
    const Vec2 dir = p.velocity.Normalized();
    EXPECT_GT(dir.x, std::cos(40 * kDegToRad)) << "within 40 degrees of the axis";
    // Exact equality holds because no frame has run since Play, so the sparks are still at the
    // emitter.
    EXPECT_EQ(p.position, (Vec2{1, 2}));
  }
}

// ---------------------------------------------------------------- background

class SkyTest : public ArtDrawTest {
 protected:
  // The background function reads this at every draw, so a test changes the sky's time without
  // loading the scene again.
  double seconds = 0;

  void LoadSky() {
    LoadScene([&](Scene& s) {
      AddCamera(s);
      world->Render().background = [this](DrawContext& ctx, const Camera& camera) {
        art::DrawBackground(ctx, camera, seconds);
      };
    });
  }
  // Returns a copy, because the next draw overwrites `frame`.
  Texture2D DrawAt(double t) {
    seconds = t;
    Draw();
    return frame;
  }
  int Differing(const Texture2D& a, const Texture2D& b) const {
    int n = 0;
    for (std::size_t i = 0; i < a.Pixels().size(); i += 4) {
      // Adds the red and blue differences of a pixel and leaves green out: 10 + 15 = 25 counts, 12
      // + 12 = 24 does not. Both pictures must have the same size.
      n += std::abs(a.Pixels()[i] - b.Pixels()[i]) + std::abs(a.Pixels()[i + 2] - b.Pixels()[i + 2]) > 24 ? 1 : 0;
    }
    return n;
  }
};

TEST_F(SkyTest, NightBlueAboveVioletBelowWithStars) {
  LoadSky();
  Draw();
  // Sample columns across the sky; a star may sit on any one pixel.
  auto median = [&](float y) {
    std::vector<Color> row;
    // About 44 samples across the field, kept within its half width of 4.5. The median ignores
    // stars as long as they cover fewer than half of the samples.
    for (float x = -4.4f; x < 4.4f; x += 0.2f) row.push_back(At({x, y}));
    std::sort(row.begin(), row.end(), [](Color a, Color b) { return a.r + a.g + a.b < b.r + b.g + b.b; });
    return row[row.size() / 2];
  };
  // 7.9 units up or down is six pixels from the upper or lower edge.
  const Color top = median(7.9f), bottom = median(-7.9f);
  EXPECT_GT(top.b, top.r) << "night blue";
  EXPECT_LT(Lightness(top), 12) << "deep";
  EXPECT_GT(bottom.r, top.r + 0.1f) << "violet below";
  EXPECT_GT(bottom.b, bottom.g + 0.15f);
  // Stars only add light, so each row's darkest pixel is the sky itself.
  int lit = 0;
  const auto& px = frame.Pixels();
  for (int y = 0; y < kH; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * kW * 4;
    // The highest sum three channels can reach, so the first pixel of the row always replaces it
    // or equals it.
    int sky = 3 * 255;
    for (int x = 0; x < kW; ++x) sky = std::min(sky, px[row + x * 4] + px[row + x * 4 + 1] + px[row + x * 4 + 2]);
    // The threshold is taken per row because the sky changes colour from top to bottom. A row
    // whose sky sums to 100 counts pixels from 191 upwards.
    for (int x = 0; x < kW; ++x) lit += px[row + x * 4] + px[row + x * 4 + 1] + px[row + x * 4 + 2] > sky + 90 ? 1 : 0;
  }
  EXPECT_GT(lit, 150) << "stars stand out of the sky";
}

TEST_F(SkyTest, StarsDriftWithTimeAndTheSameTimeDrawsTheSameSky) {
  LoadSky();
  const Texture2D first = DrawAt(3.0);
  const Texture2D again = DrawAt(3.0);
  const Texture2D later = DrawAt(23.0);
  // The world clock moved on between these two draws, so this also shows that the sky depends on
  // the time passed in and not on the clock.
  EXPECT_EQ(Differing(first, again), 0);
  EXPECT_GT(Differing(first, later), 40);
}

TEST_F(SkyTest, MadeBackgroundFollowsTheWorldClock) {
  LoadScene([&](Scene& s) {
    AddCamera(s);
    world->Render().background = art::MakeBackground(*world);
  });
  // Two seconds at 60 frames per second take the clock away from zero, where a background that
  // ignored it could still match.
  Step(120);
  Draw();
  const Texture2D made = frame;
  // Read after Draw, whose step has already advanced the clock, and before the next one advances
  // it again.
  const double now = world->time.Now();
  // The time is captured by value: the second draw moves the clock on, yet has to paint the moment
  // of the first.
  world->Render().background = [now](DrawContext& ctx, const Camera& camera) {
    art::DrawBackground(ctx, camera, now);
  };
  Draw();
  EXPECT_EQ(Differing(made, frame), 0) << "the sky at the world's time when it was drawn";
}

}  // namespace
}  // namespace nf
