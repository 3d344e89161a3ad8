// The numbered ball: visibility, hits and shrinking, explosions and drops,
// the bottom line and the end of the game, and the field clearing.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "field_fixture.hpp"
#include "platform/physics_world.hpp"

namespace nf {
namespace {

class Ball : public testing::FieldFixture {
 protected:
  // Keeps the bullet where it is fired, on the ball.
  static constexpr Vec2 kStill{0, 0};

  // One bullet into the ball; the contact is delivered in the next frame.
  void HitWithBullet(const BallController& ball) {
    Fire(ball.Object().transform.Position().xy(), kStill);
    Step();
  }
  float ScaleOf(const BallController& ball) const { return ball.Object().transform.LocalScale().x; }
};

TEST_F(Ball, ABallSpawnedWithNScoresNMinusOnePointsAndExplodesAtTheLastHit) {
  for (int n : {1, 2, 3, 7}) {
    SCOPED_TRACE(n);
    ServiceRegistry::Instance->Score().Reset();
    audio->Clear();
    BallController& ball = SpawnBall({0, 1}, n, 0.9f);
    Step();  // the fall finds the ball on screen
    ASSERT_TRUE(ball.IsVisible());
    EXPECT_EQ(ball.numberText->text, std::to_string(n));
    EXPECT_TRUE(std::isfinite(ball.scaleDownFactor));

    float expected = 0.9f;
    for (int hit = 1; hit < n; ++hit) {
      HitWithBullet(ball);
      expected = std::max(expected - ball.scaleDownFactor, game->minBallScale);
      ASSERT_TRUE(ball.Object().ActiveSelf()) << "hit " << hit;
      EXPECT_EQ(Score(), hit);
      EXPECT_EQ(ball.numberText->text, std::to_string(n - hit));
      EXPECT_FLOAT_EQ(ScaleOf(ball), expected);
      EXPECT_EQ(ball.number, n) << "the starting count stays";
    }
    if (n > 1) {
      EXPECT_NEAR(ScaleOf(ball), game->minBallScale, 1e-5f) << "the last scoring hit reaches the minimum";
    }

    HitWithBullet(ball);
    EXPECT_FALSE(ball.Object().ActiveSelf());
    EXPECT_FALSE(ball.IsVisible());
    EXPECT_EQ(Score(), n - 1) << "the final hit scores nothing";
    EXPECT_EQ(CueCount(SoundCue::BallExplode), 1);
    // The bullet of the final hit plays its cue only if its side of the
    // contact runs before the ball's.
    EXPECT_GE(CueCount(SoundCue::BulletHit), n - 1);
    EXPECT_LE(CueCount(SoundCue::BulletHit), n);
  }
}

TEST_F(Ball, ABallFallsAtItsSpeedReadAnewEachFrameAndFlat) {
  BallController& ball = SpawnBall({1, 3}, 4, 1, 3);
  ball.Object().transform.SetPosition({1, 3, 2});  // a depth the fall drops
  Step();
  EXPECT_NEAR(ball.Object().transform.Position().y, 3 - 3.0f / 60, 1e-5f);
  EXPECT_EQ(ball.Object().transform.Position().z, 0);
  ball.fallingSpeed = 6;  // as the escalation hands out a new speed
  Step();
  EXPECT_NEAR(ball.Object().transform.Position().y, 3 - 9.0f / 60, 1e-5f);
  EXPECT_EQ(ball.Object().transform.Position().x, 1);
}

TEST_F(Ball, ShrinkingStopsAtTheMinimumScale) {
  ASSERT_GT(game->minBallScale, 0);
  ASSERT_LT(game->minBallScale, 0.5f);
  BallController& ball = SpawnBall({0, 1}, 4, 1);
  Step();
  ball.scaleDownFactor = 0.5f;  // more than the room above the minimum
  HitWithBullet(ball);
  EXPECT_FLOAT_EQ(ScaleOf(ball), 0.5f);
  HitWithBullet(ball);
  EXPECT_FLOAT_EQ(ScaleOf(ball), game->minBallScale);
  EXPECT_EQ(ball.Object().transform.LocalScale().z, 1) << "a hit sets the scale to (s, s, 1)";
}

TEST_F(Ball, ABallWhoseLowerEdgeIsNotYetOnScreenIgnoresBulletsAndDestroyers) {
  BallController& ball = SpawnBall({0, top + 2}, 5);
  const float h = ball.spRender->WorldBounds().size.y;
  // Lower edge on the top edge: viewport y exactly 1, not yet below it.
  const float y = top + h * 0.5f;
  ASSERT_EQ(world->MainCamera()->WorldToViewportPoint({0, y - h * 0.5f, 0}).y, 1);
  ball.Object().transform.SetPosition({0, y});
  BulletController& bullet = Fire({0, y}, kStill);
  MakeDestroyer({0, y});
  Step(5);
  EXPECT_FALSE(ball.IsVisible());
  EXPECT_TRUE(ball.Object().ActiveSelf());
  EXPECT_EQ(ball.numberText->text, "5");
  EXPECT_FLOAT_EQ(ScaleOf(ball), 1);
  EXPECT_EQ(Score(), 0);
  EXPECT_TRUE(bullet.Object().ActiveSelf()) << "the bullet is not used up";
  EXPECT_EQ(CueCount(SoundCue::BulletHit), 0);

  // A hair lower the edge is on screen, and the next bullet counts.
  ball.Object().transform.SetPosition({0, y - 0.001f});
  Step();
  ASSERT_TRUE(ball.IsVisible());
  Fire({0.1f, y - 0.2f}, kStill);
  Step();
  EXPECT_EQ(Score(), 1);
}

TEST_F(Ball, ADestroyerExplodesAVisibleBallWhateverItsCountWithADropAndNoPoint) {
  game->hiddenGunsFrequency = 1;  // every drop draw gives hidden guns
  BallController& ball = SpawnBall({1, 1}, 9);
  Step();
  MakeDestroyer({1, 1});
  Step();
  EXPECT_FALSE(ball.Object().ActiveSelf());
  EXPECT_EQ(Score(), 0);
  EXPECT_EQ(CueCount(SoundCue::BallExplode), 1);
  EXPECT_EQ(ActiveIn(game->listBallExplodeParticle), 1);
  ASSERT_EQ(ActiveIn(game->listHiddenGunsItem), 1) << "the drop";
  const Vec3 at = game->listHiddenGunsItem[0]->Object().transform.Position();
  EXPECT_NEAR(at.x, 1, 1e-5f);
  EXPECT_NEAR(at.y, 1, 0.05f);
}

TEST_F(Ball, OnlyBulletsAndDestroyersTouchABall) {
  BallController& onShip = SpawnBall({0, -4}, 3);
  BallController& onCoin = SpawnBall({3, 2}, 3);
  BallController& onItem = SpawnBall({-3, 2}, 3);
  Step();  // on screen now, so any contact from here on would count
  ASSERT_TRUE(onShip.IsVisible());
  ship->transform.SetPosition({0, -4, ship->transform.Position().z});
  ItemController& coin = DropItem(ItemType::COIN, {3, 2});
  ItemController& item = DropItem(ItemType::HIDDEN_GUNS, {-3, 2});
  Step(3);
  // The contacts are real: each ball lies on what it must ignore.
  std::vector<Collider*> touching;
  auto touches = [&](const BallController& ball, const SceneObject& other) {
    const Vec3 c = ball.Object().transform.Position();
    world->Physics().OverlapCircleAll({c.x, c.y}, 0.3f, ~0u, touching);
    return std::any_of(touching.begin(), touching.end(), [&](Collider* k) { return &k->Object() == &other; });
  };
  ASSERT_TRUE(touches(onShip, *ship));
  ASSERT_TRUE(touches(onCoin, coin.Object()));
  ASSERT_TRUE(touches(onItem, item.Object()));
  EXPECT_EQ(world->Physics().ContactCount(), 0) << "no pair of them is even tested";
  for (BallController* ball : {&onShip, &onCoin, &onItem}) {
    EXPECT_TRUE(ball->Object().ActiveSelf());
    EXPECT_EQ(ball->numberText->text, "3");
  }
  EXPECT_TRUE(coin.Object().ActiveSelf()) << "a ball does not collect a coin";
  EXPECT_TRUE(item.Object().ActiveSelf());
  EXPECT_EQ(Score(), 0);
}

TEST_F(Ball, AHitFlashesTheBallAndPopsTheNumberForTheEyeOnly) {
  BallController& ball = SpawnBall({0, 1}, 5);
  Step();
  HitWithBullet(ball);
  const float scale = ScaleOf(ball);
  EXPECT_GT(ball.spRender->flash.a, 0) << "flashing";
  EXPECT_GT(ball.numberText->PopScale(), 1) << "the number pops";
  EXPECT_FLOAT_EQ(ball.spRender->drawScale, 1);
  EXPECT_FLOAT_EQ(ball.numberText->Object().transform.LocalScale().x, 1);
  EXPECT_FLOAT_EQ(ball.spRender->WorldBounds().size.y, ball.spRender->sprite->worldSize.y * scale)
      << "the logic sees the plain scale";
  Step(4);  // 67 ms
  EXPECT_EQ(ball.spRender->flash.a, 0) << "the flash is over";
  Step(4);  // 133 ms
  EXPECT_FLOAT_EQ(ball.numberText->PopScale(), 1);
  EXPECT_FLOAT_EQ(ScaleOf(ball), scale);
}

TEST_F(Ball, LeavingPlayingExplodesEveryFallingBallAtItsNextFrameWithoutDrops) {
  game->hiddenGunsFrequency = 1;  // a drop would always happen
  for (GameState state : {GameState::Revive, GameState::GameOver, GameState::Coin, GameState::Missile}) {
    SCOPED_TRACE(static_cast<int>(state));
    game->SetGameState(GameState::Playing);
    BallController* balls[] = {&SpawnBall({-1, 0}, 4, 1, 2), &SpawnBall({1, 3}, 2, 0.5f, 2),
                               &SpawnBall({0, top + 2}, 6, 1, 2)};  // one still above the screen
    Step();
    audio->Clear();
    game->SetGameState(state);
    for (BallController* b : balls) EXPECT_TRUE(b->Object().ActiveSelf()) << "not before the next frame";
    Step();
    for (BallController* b : balls) EXPECT_FALSE(b->Object().ActiveSelf());
    EXPECT_EQ(CueCount(SoundCue::BallExplode), 3) << "one explosion each";
    EXPECT_EQ(ActiveIn(game->listBallExplodeParticle), 3);
    EXPECT_EQ(ActiveItems(), 0) << "no drops";
    EXPECT_EQ(Score(), 0);
    Step(120);  // the effects go back to their pool
  }
}

class BallBottom : public Ball {
 protected:
  std::filesystem::path Screenshot() const { return ServiceRegistry::Instance->Share().ScreenshotPath(); }
  void SetUp() override {
    Ball::SetUp();
    std::filesystem::remove(Screenshot());
  }
};

TEST_F(BallBottom, OnTheLineTheBallFallsOnOnlyBelowItTheGameEnds) {
  BallController& ball = SpawnBall({0, 0}, 3);
  const float h = ball.spRender->WorldBounds().size.y;
  const float onLine = YOnLine(limitBottom, h);
  ball.Object().transform.SetPosition({0, onLine});
  Step(10);
  EXPECT_EQ(game->GameState(), GameState::Playing);
  EXPECT_TRUE(ball.Object().ActiveSelf());
  EXPECT_FALSE(std::filesystem::exists(Screenshot()));

  ball.Object().transform.SetPosition({0, onLine - 0.001f});
  ball.fallingSpeed = 3;
  Step();  // sinking: the screenshot is taken at the end of this frame
  const Vec3 sunk = ball.Object().transform.Position();
  EXPECT_TRUE(ball.Object().ActiveSelf());
  EXPECT_EQ(game->GameState(), GameState::Playing);
  EXPECT_TRUE(std::filesystem::exists(Screenshot())) << "captured in the sinking frame";

  MakeDestroyer(sunk.xy());  // a sinking ball is out of play: nothing cuts the end short
  Step();
  EXPECT_FALSE(ball.Object().ActiveSelf());
  EXPECT_EQ(game->GameState(), GameState::GameOver);
  EXPECT_EQ(CueCount(SoundCue::BallExplode), 1);
  EXPECT_EQ(CueCount(SoundCue::GameOver), 1);
  EXPECT_EQ(ActiveItems(), 0);
  EXPECT_EQ(ball.Object().transform.Position(), sunk) << "a sinking ball no longer moves";
}

TEST_F(BallBottom, TheLostBallOffersARevivalOnlyOnceAndOnlyWithAVideoReady) {
  const struct {
    const char* name;
    bool revivedBefore;
    bool videoReady;
    GameState want;
  } cases[] = {
      {"no video", false, false, GameState::GameOver},
      {"video ready", false, true, GameState::Revive},
      {"already revived", true, true, GameState::GameOver},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game->SetGameState(GameState::Revive);
    if (c.revivedBefore) {
      game->SetContinueGame();  // also starts the spawner; its balls stay far above
    } else {
      game->SetGameState(GameState::Playing);
    }
    const bool ready = c.videoReady;
    BallController::rewardedVideoReady = [ready] { return ready; };
    BallController& ball = SpawnBall({0, limitBottom - 3}, 3);
    Step(2);
    EXPECT_FALSE(ball.Object().ActiveSelf());
    EXPECT_EQ(game->GameState(), c.want);
    Step();
  }
}

TEST_F(BallBottom, TwoBallsSinkingTogetherEndTheGameOnce) {
  BallController::rewardedVideoReady = [] { return true; };
  SpawnBall({-1, limitBottom - 3}, 3);
  SpawnBall({1, limitBottom - 3}, 3);
  Step(2);
  EXPECT_EQ(game->GameState(), GameState::Revive) << "the second ball does not turn the offer into a game over";
  EXPECT_EQ(CueCount(SoundCue::GameOver), 1);
  EXPECT_EQ(CueCount(SoundCue::BallExplode), 2);
}

}  // namespace
}  // namespace nf
