// The ball and coin spawner: scripted draws in their order, the number bands,
// and the retries while the spawn line is blocked.
#include <gtest/gtest.h>

#include <vector>

#include "field/ball_controller.hpp"
#include "field/item_controller.hpp"
#include "game_fixture.hpp"
#include "platform/collider.hpp"
#include "platform/physics_world.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world_text.hpp"

namespace nf::testing {
namespace {

// Feeds the spawner scripted random numbers and checks what it places. PlayWithDraws queues the
// draws with kSentinel behind them and starts play, which already makes the first placement; later
// Steps bring either a retry of a blocked object or the next new one. A ball takes x, kind, scale,
// colour and one number per matching band, a coin just x and kind. Tests that need a blocked line
// call Blocker before play starts. ScriptedLeft then shows how many draws were used.
constexpr double kSentinel = 0.987;

class SpawnerTest : public GameFixture {
 protected:
  // Scripts the draws and starts play; the first placement happens inside.
  void PlayWithDraws(std::vector<double> draws) {
    // With the sentinel last, one draw left means the listed draws were used up exactly.
    draws.push_back(kSentinel);
    world->random.Script(draws);
    StartPlaying();
  }
  // An active coin on the spawn line at x, that nothing moves: it blocks a
  // spawn whose circle reaches it.
  ItemController& Blocker(float x) {
    // Taken from the coin pool before play, so the blocker is listCoin[0] and the spawner's own
    // coin becomes listCoin[1].
    ItemController& coin = *Game().GetCoinItem();
    coin.Object().transform.SetPosition({x, Game().yPos, 0});
    coin.Object().SetActive(true);
    // Brings the moved coin into the physics world now, as the spawner checks the line inside
    // StartPlaying with no Step in between.
    world->Physics().SyncTransforms();
    return coin;
  }
  BallController& OnlyBall() {
    EXPECT_EQ(Game().listBallControl.size(), 1u);
    return *Game().listBallControl.front();
  }
};

TEST_F(SpawnerTest, ABallTakesItsDrawsInOrderAndIsReleasedAtOnceOnAFreeLine) {
  // Differs from the starting speed, so the ball is seen to take the current one; one frame of
  // fall is then 2 / 60.
  Game().currentBallFallingSpeed = 2.0f;
  // x, coin-or-ball, scale, colour index, one draw for the one matching band.
  PlayWithDraws({1.25, 0.5, 0.7, 2, 9});
  EXPECT_EQ(world->random.ScriptedLeft(), 1u);
  BallController& ball = OnlyBall();
  EXPECT_TRUE(ball.Object().ActiveSelf());
  EXPECT_FLOAT_EQ(ball.GetTransform().Position().x, 1.25f);
  // Released: its fall's first step ran at once.
  EXPECT_NEAR(ball.GetTransform().Position().y, Game().yPos - 2.0f / 60, 1e-4);
  EXPECT_EQ(ball.GetTransform().LocalScale().x, 0.7f);
  EXPECT_EQ(ball.GetTransform().LocalScale().y, 0.7f);
  EXPECT_EQ(ball.GetComponent<SpriteRenderer>()->color, Game().ballColors[2]);
  EXPECT_EQ(ball.number, 9);
  EXPECT_EQ(ball.numberText->text, "9");
  EXPECT_EQ(ball.fallingSpeed, 2.0f);
  EXPECT_TRUE(ball.GetComponent<CircleCollider>()->Enabled());
  EXPECT_EQ(GameManager::counts.ballsSpawned, 1);
}

TEST_F(SpawnerTest, ACoinIsPlacedWhenTheDrawIsAtMostTheCoinChance) {
  PlayWithDraws({-2, 0.1});
  EXPECT_EQ(world->random.ScriptedLeft(), 1u) << "a coin takes no size, colour or number";
  ASSERT_EQ(Game().listCoin.size(), 1u);
  ItemController& coin = *Game().listCoin[0];
  EXPECT_TRUE(coin.Object().ActiveSelf());
  EXPECT_FLOAT_EQ(coin.GetTransform().Position().x, -2);
  EXPECT_EQ(coin.fallingSpeed, Game().originalBallFallingSpeed);
  EXPECT_TRUE(Game().listBallControl.empty());
}

TEST_F(SpawnerTest, OnlyTheNextFrameBringsTheNextObject) {
  // Two full sets of five draws are ready, yet starting play uses only one; the second waits for
  // the next frame.
  PlayWithDraws({0, 0.5, 0.7, 0, 9, -3, 0.5, 0.45, 1, 2});
  EXPECT_EQ(Game().listBallControl.size(), 1u);
  Step(1);
  ASSERT_EQ(Game().listBallControl.size(), 2u);
  EXPECT_FLOAT_EQ(Game().listBallControl[1]->GetTransform().Position().x, -3);
  EXPECT_EQ(Game().listBallControl[1]->number, 2);
}

TEST_F(SpawnerTest, ABlockedBallWaitsAboveTheScreenAndRetriesWithNewDraws) {
  Blocker(1.0f);
  // First try at the blocker; the retry draws x, scale, colour and number anew.
  PlayWithDraws({1.0, 0.5, 0.7, 2, 9, -2.5, 0.4, 5, 3});
  BallController& ball = OnlyBall();
  // Ten draws were queued and the first try took five, leaving four for the retry and the
  // sentinel; the retry does not draw ball-or-coin again.
  EXPECT_EQ(world->random.ScriptedLeft(), 5u);
  EXPECT_TRUE(ball.Object().ActiveSelf());
  EXPECT_EQ(ball.GetTransform().Position(), Vec3(1.0f, Game().yPos, 0)) << "a waiting ball does not fall";
  EXPECT_FALSE(ball.GetComponent<CircleCollider>()->Enabled());
  EXPECT_EQ(ball.number, 9);
  EXPECT_EQ(GameManager::counts.ballsSpawned, 0);

  Game().currentBallFallingSpeed = 3.0f;  // the retry keeps the speed taken at the first try
  Step(1);
  EXPECT_EQ(world->random.ScriptedLeft(), 1u);
  EXPECT_FLOAT_EQ(ball.GetTransform().Position().x, -2.5f);
  EXPECT_EQ(ball.GetTransform().LocalScale().x, 0.4f);
  EXPECT_EQ(ball.GetComponent<SpriteRenderer>()->color, Game().ballColors[5]);
  EXPECT_EQ(ball.number, 3);
  EXPECT_EQ(ball.numberText->text, "3");
  EXPECT_EQ(ball.fallingSpeed, Game().originalBallFallingSpeed);
  EXPECT_TRUE(ball.GetComponent<CircleCollider>()->Enabled());
}

TEST_F(SpawnerTest, ABlockedCoinRetriesWithANewPointOnly) {
  ItemController& blocker = Blocker(-1.0f);
  PlayWithDraws({-1.0, 0.05, 2.0});
  ASSERT_EQ(Game().listCoin.size(), 2u);
  ItemController& coin = *Game().listCoin[1];
  ASSERT_NE(&coin, &blocker);
  EXPECT_EQ(coin.GetTransform().Position(), Vec3(-1.0f, Game().yPos, 0));
  EXPECT_FALSE(coin.GetComponent<CircleCollider>()->Enabled());
  Step(1);
  EXPECT_EQ(world->random.ScriptedLeft(), 1u);
  EXPECT_FLOAT_EQ(coin.GetTransform().Position().x, 2.0f);
  EXPECT_TRUE(coin.GetComponent<CircleCollider>()->Enabled());
}

TEST_F(SpawnerTest, ABlockedObjectIsRetriedEveryFrameAndReleasedEvenAfterPlayEnds) {
  ItemController& blocker = Blocker(0.0f);
  // Six draws with the sentinel: two place the coin, three frames take one x each (0, 0, 0.5), and
  // the last stays.
  PlayWithDraws({0, 0.05, 0, 0, 0.5});
  ItemController& coin = *Game().listCoin[1];
  Step(1);
  EXPECT_EQ(world->random.ScriptedLeft(), 3u);
  EXPECT_FALSE(coin.GetComponent<CircleCollider>()->Enabled());
  Game().GameOver();
  Step(1);
  EXPECT_EQ(world->random.ScriptedLeft(), 2u) << "still retried after the state left Playing";
  blocker.Object().SetActive(false);
  Step(1);
  EXPECT_TRUE(coin.GetComponent<CircleCollider>()->Enabled()) << "released once the line is free";
  EXPECT_EQ(world->random.ScriptedLeft(), 1u);
  Step(3);
  EXPECT_EQ(world->random.ScriptedLeft(), 1u) << "the spawner ended: no new object after play";
  EXPECT_EQ(Game().listCoin.size(), 2u);
}

TEST_F(SpawnerTest, AnObjectFarEnoughFromTheBlockerIsNotHeld) {
  Blocker(0.0f);
  const float r = Game().ballTemplate->GetComponent<CircleCollider>()->radius;
  const float coinR = Game().coinTemplate->GetComponent<CircleCollider>()->radius;
  // The check uses the ball's own unscaled radius, even for a small ball.
  PlayWithDraws({r + coinR + 0.05, 0.5, 0.3, 0, 1});
  EXPECT_TRUE(OnlyBall().GetComponent<CircleCollider>()->Enabled());
  // Starts over with empty pools, as OnlyBall expects a single ball in the list; the blocker went
  // with the old scene and is set up again.
  ReloadMain();
  Step(1);
  Blocker(0.0f);
  // This is 0.05 inside the reach of r + coinR. With the scale of 0.3 applied, the reach would be
  // 0.3 * r + coinR and the ball would go free.
  PlayWithDraws({r + coinR - 0.05, 0.5, 0.3, 0, 1});
  EXPECT_FALSE(OnlyBall().GetComponent<CircleCollider>()->Enabled()) << "a small ball is checked with r, not r * s";
}

struct BandCase {
  const char* name;
  std::vector<BallNumberConfig> bands;
  double scale;
  int difficulty;
  // One entry per band the scale falls in, in band order; empty when none of the first four
  // matches.
  std::vector<double> bandDraws;
  int number;
};

// The lower bound is included and the upper one is not, so 0.45 falls in the second band; the last
// ends at 1.01 to take in scale 1.
const std::vector<BallNumberConfig> kBands = {
    {0.3f, 0.45f, 1, 6}, {0.45f, 0.6f, 3, 11}, {0.6f, 0.8f, 6, 17}, {0.8f, 1.01f, 10, 26}};

TEST_F(SpawnerTest, TheLastMatchingOfTheFirstFourBandsGivesTheNumber) {
  const std::vector<BallNumberConfig> toOne = {
      {0.3f, 0.45f, 1, 6}, {0.45f, 0.6f, 3, 11}, {0.6f, 0.8f, 6, 17}, {0.8f, 1.0f, 10, 26}};
  // Scale 0.5 falls in the first and third bands, which draw 2 and 8; the 8 replaces the 2.
  const std::vector<BallNumberConfig> overlapping = {
      {0.3f, 1.01f, 1, 6}, {0.3f, 0.4f, 3, 11}, {0.3f, 1.01f, 6, 17}, {0.9f, 1.01f, 10, 26}};
  // Scale 0.5 misses the first four; the fifth would fit but is not consulted, so nothing is drawn
  // and the number is 1.
  const std::vector<BallNumberConfig> fifthOnly = {
      {0.3f, 0.4f, 1, 6}, {0.3f, 0.4f, 3, 11}, {0.3f, 0.4f, 6, 17}, {0.3f, 0.4f, 10, 26}, {0.3f, 1.01f, 50, 60}};
  const BandCase cases[] = {
      {"scale 1 in a band ending above 1", kBands, 1.0, 1, {20}, 20},
      {"scale 1 matches no band ending at 1", toOne, 1.0, 1, {}, 1},
      {"a band's upper end belongs to the next band", kBands, 0.45f, 1, {4}, 4},
      {"the lowest scale", kBands, 0.3f, 1, {2}, 2},
      {"overlapping bands: the last match wins", overlapping, 0.5f, 1, {2, 8}, 8},
      {"a fifth entry never matters", fifthOnly, 0.5f, 1, {}, 1},
      {"difficulty multiplies the drawn number", kBands, 0.5f, 3, {4}, 12},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReloadMain();
    Step(1);
    // Set after the reload and its first frame, since the new scene brings a new controller with
    // its own bands.
    Game().ballNumberConfig = c.bands;
    Difficultylevel::difficultyLvl = c.difficulty;
    std::vector<double> draws = {0, 0.5, c.scale, 0};
    draws.insert(draws.end(), c.bandDraws.begin(), c.bandDraws.end());
    PlayWithDraws(draws);
    EXPECT_EQ(world->random.ScriptedLeft(), 1u) << "one draw per matching band";
    EXPECT_EQ(OnlyBall().number, c.number);
  }
}

}  // namespace
}  // namespace nf::testing
