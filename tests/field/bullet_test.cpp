// The bullet: its straight flight and speed, its removal only past the
// screen's margins, and its side of a hit on a ball.
#include <cmath>

#include "field_fixture.hpp"
#include "platform/sprite_renderer.hpp"
#include "progression/data_controller.hpp"

namespace nf {
namespace {

// Fires bullets into the test field and follows them frame by frame through their position, their
// active flag, the score and the sound cues. A bullet takes one step when fired; in each later
// frame it tests its viewport point against the margins, and moves only if it is not past them. A
// direction of {0, 0} holds it still, which lets a test place it exactly on a margin or against a
// ball. Viewport gives a bullet's place in the coordinates that IsPastMargins judges.
class Bullet : public testing::FieldFixture {
 protected:
  Vec3 Viewport(const BulletController& b) const {
    return world->MainCamera()->WorldToViewportPoint(b.Object().transform.Position());
  }
};

TEST_F(Bullet, OnlyAViewportPointStrictlyPastAMarginIsOffTheField) {
  // The field reaches 0.1 beyond the screen on each side, from -0.1 to 1.1, and the limits
  // themselves belong to it. nextafter gives the nearest float outside, so a comparison that
  // included the limit, or allowed some slack, would fail a row.
  const struct {
    Vec3 viewport;
    bool past;
  } cases[] = {
      {{0.5f, 0.5f}, false},          {{1, 1}, false},
      {{1.1f, 0.5f}, false},          {{-0.1f, 0.5f}, false},
      {{0.5f, 1.1f}, false},          {{0.5f, -0.1f}, false},
      {{1.1f, -0.1f}, false},         {{std::nextafter(1.1f, 2.f), 0.5f}, true},
      {{std::nextafter(-0.1f, -1.f), 0.5f}, true}, {{0.5f, std::nextafter(1.1f, 2.f)}, true},
      {{0.5f, std::nextafter(-0.1f, -1.f)}, true}, {{3, 3}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.viewport.x << ", " << c.viewport.y);
    EXPECT_EQ(BulletController::IsPastMargins(c.viewport), c.past);
  }
}

TEST_F(Bullet, ABulletExactlyOnTheMarginStaysOnTheField) {
  // The flag picks the axis: true for the height, false for the width.
  BulletController& above = Fire({0, WorldForViewport(1.1f, true)}, {0, 0});
  BulletController& beside = Fire({WorldForViewport(1.1f, false), 0}, {0, 0});
  // Exact equality is needed here: one float more and the bullet would rightly be removed, one
  // less and its staying would prove nothing about the margin.
  ASSERT_EQ(Viewport(above).y, 1.1f);
  ASSERT_EQ(Viewport(beside).x, 1.1f);
  Step(5);
  EXPECT_TRUE(above.Object().ActiveSelf());
  EXPECT_TRUE(beside.Object().ActiveSelf());
}

TEST_F(Bullet, ABulletFliesUntilItIsPastAMarginThenGoesBackToItsPool) {
  const struct {
    const char* name;
    Vec2 from;
    Vec2 direction;
  } cases[] = {
      {"up", {0, -2}, {0, 1}},
      {"down", {0, 2}, {0, -1}},
      {"left", {0, 0}, {-1, 0}},
      {"right diagonal", {0, 0}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BulletController& bullet = Fire(c.from, c.direction);
    int frames = 0;
    for (; frames < 200; ++frames) {
      // Both are read before the frame, because the bullet judges the place where the last frame
      // left it. It may therefore spend one frame beyond the margin before it is removed.
      const Vec3 before = Viewport(bullet);
      const Vec3 at = bullet.Object().transform.Position();
      Step();
      if (!bullet.Object().ActiveSelf()) {
        EXPECT_TRUE(BulletController::IsPastMargins(before)) << "removed only once past";
        EXPECT_EQ(bullet.Object().transform.Position(), at) << "and without a last move";
        break;
      }
      EXPECT_FALSE(BulletController::IsPastMargins(before)) << "flew on while inside, frame " << frames;
    }
    // The loop also ends after 200 frames with the bullet still flying; this tells the two endings
    // apart.
    EXPECT_LT(frames, 200) << "it did leave";
  }
}

TEST_F(Bullet, TheDirectionsLengthScalesTheSpeed) {
  BulletController& straight = Fire({-1, -4}, {0, 1});
  BulletController& diagonal = Fire({1, -4}, {1, 1});
  EXPECT_EQ(straight.movingSpeed, DataController::GetBulletSpeed());
  Step(3);
  const Vec2 a = straight.Object().transform.Position().xy() - Vec2{-1, -4};
  const Vec2 b = diagonal.Object().transform.Position().xy() - Vec2{1, -4};
  // Four frame steps each: one when fired, one per frame after.
  EXPECT_NEAR(a.Length(), 4 * straight.movingSpeed / 60, 1e-4f);
  // {1, 1} is about 1.41 long and is not normalised, so the diagonal bullet covers 1.41 times the
  // distance in the same four steps.
  EXPECT_NEAR(b.Length(), std::sqrt(2.0f) * a.Length(), 1e-4f);
  EXPECT_EQ(straight.Object().transform.Position().z, 0);
  // The look follows the flight; the transform the logic reads does not turn.
  const SpriteRenderer& look = *diagonal.Object().GetComponent<SpriteRenderer>();
  // Straight up is 0 degrees and angles grow anticlockwise, so up and to the right is -45.
  EXPECT_NEAR(look.drawDegrees, -45, 1e-3f);
  EXPECT_NEAR(straight.Object().GetComponent<SpriteRenderer>()->drawDegrees, 0, 1e-3f);
  EXPECT_EQ(diagonal.Object().transform.EulerAngles().z, 0);
}

TEST_F(Bullet, AHitPlaysTheSoundAndASparkAtTheBallsEdgeTurnedBackTowardsTheBullet) {
  // No shrink: the box stays the same whichever side of the contact runs first.
  game->minBallScale = 1;
  const Vec2 centre{0, 2};
  BallController& ball = SpawnBall(centre, 5);
  Step();
  const float r = ball.GetComponent<CircleCollider>()->WorldRadius();
  // Right of the collider's box, touching its circle.
  const Vec2 from = centre + Vec2{r + 0.04f, 0.05f};
  BulletController& bullet = Fire(from, {0, 0});
  Step();
  EXPECT_FALSE(bullet.Object().ActiveSelf()) << "used up";
  EXPECT_EQ(CueCount(SoundCue::BulletHit), 1);
  EXPECT_EQ(ball.numberText->text, "4");
  ASSERT_EQ(ActiveIn(game->listBulletExplode), 1);
  const SceneObject& spark = game->listBulletExplode[0]->Object();
  // Clamping the bullet's centre to the box moves x back to the box's side. Its y, 0.05 above the
  // ball's centre, is already within the box and stays.
  EXPECT_NEAR(spark.transform.Position().x, centre.x + r, 1e-4f) << "the box point nearest the bullet";
  EXPECT_NEAR(spark.transform.Position().y, from.y, 1e-4f);
  // Points from the bullet to the ball. The spark's up must be the reverse, here almost straight
  // right, away from the ball.
  const Vec2 towardsBall = (centre - from).Normalized();
  EXPECT_NEAR(spark.transform.Up().x, -towardsBall.x, 1e-3f);
  EXPECT_NEAR(spark.transform.Up().y, -towardsBall.y, 1e-3f);
}

TEST_F(Bullet, ABulletInsideTheBallsBoxSparksAtItsOwnPosition) {
  SpawnBall({0, 2}, 5);
  Step();
  // 0.3 to the right of the centre and 0.3 below it, so already within the box, where the nearest
  // point of the box is the point itself.
  Fire({0.3f, 1.7f}, {0, 0});
  Step();
  ASSERT_EQ(ActiveIn(game->listBulletExplode), 1);
  const Vec3 at = game->listBulletExplode[0]->Object().transform.Position();
  EXPECT_NEAR(at.x, 0.3f, 1e-4f);
  EXPECT_NEAR(at.y, 1.7f, 1e-4f);
}

TEST_F(Bullet, CoinsItemsAndTheShipDoNotStopABullet) {
  // Kept to show at the end that a bullet lying on a coin does not collect it.
  const int coins = ServiceRegistry::Instance->Coins().Balance();
  ItemController& coin = DropItem(ItemType::COIN, {1.5f, 0});
  DropItem(ItemType::BOMB, {-1.5f, 0});
  BulletController* bullets[] = {&Fire({1.5f, 0}, {0, 0}), &Fire({-1.5f, 0}, {0, 0}),
                                 &Fire(ship->transform.Position().xy(), {0, 0})};
  // A contact is delivered in the frame after it arises, so a single frame could pass without
  // showing one.
  Step(3);
  for (BulletController* b : bullets) EXPECT_TRUE(b->Object().ActiveSelf());
  EXPECT_TRUE(coin.Object().ActiveSelf());
  EXPECT_EQ(CueCount(SoundCue::BulletHit), 0);
  EXPECT_EQ(ActiveIn(game->listBulletExplode), 0);
  EXPECT_EQ(ServiceRegistry::Instance->Coins().Balance(), coins);
}

TEST_F(Bullet, StraightShotsAtTheSmallestBallAllHitAtEveryBulletPowerAndFrameTime) {
  // The last row has the fastest bullet and the longest frame, six times the flight per frame of
  // the row before. A hit test that looked only at the frames' ends could then miss the ball.
  const struct {
    int level;
    float frameTime;
  } cases[] = {{1, 1.0f / 60.0f}, {25, 1.0f / 60.0f}, {50, 1.0f / 60.0f}, {50, 1.0f / 10.0f}};
  constexpr int kShots = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "bullet power " << c.level << ", frame " << c.frameTime);
    // Set before the speed is read below, since GetBulletSpeed follows the stored level.
    prefs->SetInt(DataController::BP_Level_PPK, c.level);
    // Shrunk as far as balls go, with hits to spare: it stays this small.
    BallController& ball = SpawnBall({0, 3}, kShots + 5, game->minBallScale);
    Step();
    ASSERT_TRUE(ball.IsVisible());
    const float step = DataController::GetBulletSpeed() * c.frameTime;
    const int before = Score();
    for (int shot = 0; shot < kShots; ++shot) {
      // Across the ball, from starts spread over one frame's flight, so the
      // frames' ends fall everywhere along the way.
      const float x = 0.3f * static_cast<float>(shot % 21 - 10) / 10;
      // Shot 0 starts at -4 and shot 100 half a frame's flight lower, so the starts never spread
      // over a whole frame.
      const float from = -4 - step * static_cast<float>(shot) / kShots;
      BulletController& bullet = Fire({x, from}, {0, 1});
      // RunFrame is called directly because the frame time differs between the rows.
      for (int frame = 0; frame < 100 && bullet.Object().ActiveSelf(); ++frame) world->RunFrame(input, c.frameTime);
      ASSERT_FALSE(bullet.Object().ActiveSelf()) << "the shot ended";
    }
    // A bullet that missed would leave the field and go inactive as well, so only the score proves
    // that each shot hit.
    EXPECT_EQ(Score() - before, kShots);
    // The ball still has hits left and would stand in the way of the next row's shots.
    ball.Object().SetActive(false);
  }
}

}  // namespace
}  // namespace nf
