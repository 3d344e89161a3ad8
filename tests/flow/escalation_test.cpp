// The falling-speed escalation: a rise on every frame the score stands at a
// non-zero multiple of the period, handed to everything falling, up to the ceiling.
#include <gtest/gtest.h>

#include "field/ball_controller.hpp"
#include "field/item_controller.hpp"
#include "field/player_controller.hpp"
#include "game_fixture.hpp"
#include "platform/collider.hpp"
#include "platform/physics_world.hpp"

namespace nf::testing {
namespace {

// Steps the real scene frame by frame and watches currentBallFallingSpeed while the tests move the
// score by hand. SetUp switches the player off and copies a fresh controller's pace, so the
// expected numbers hold: a start of 1.5, a rise of 1 per frame, a period of 500 points and a
// ceiling of 15. The tests then put the score on or off a multiple, step, and read the speed from
// the controller or from the balls and items that received it.
class EscalationTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // No bullets: the score moves only when the test says so.
    PlayerController::Instance->Object().SetActive(false);
    // A freshly made controller's pace, whatever the scene has chosen.
    const GameManager fresh;
    // Sets the current speed along with the original, because the scene has already taken its own
    // starting speed by now.
    Game().originalBallFallingSpeed = Game().currentBallFallingSpeed = fresh.originalBallFallingSpeed;
    Game().ballFallingSpeedIncreaseFactor = fresh.ballFallingSpeedIncreaseFactor;
    Game().scoreToIncreaseBallFallingSpeed = fresh.scoreToIncreaseBallFallingSpeed;
    Game().maxBallFallingSpeed = fresh.maxBallFallingSpeed;
  }
  ScoreKeeper& Score() { return ServiceRegistry::Instance->Score(); }
};

TEST_F(EscalationTest, RisesOnEveryFrameAtANonZeroMultipleOnly) {
  StartPlaying();
  Step(5);
  EXPECT_EQ(Game().currentBallFallingSpeed, 1.5f) << "a score of 0 never raises the speed";
  Score().Add(499);
  Step(3);
  EXPECT_EQ(Game().currentBallFallingSpeed, 1.5f);
  Score().Add(1);
  Step(1);
  EXPECT_EQ(Game().currentBallFallingSpeed, 2.5f);
  Step(2);
  EXPECT_EQ(Game().currentBallFallingSpeed, 4.5f) << "once per frame at the multiple, not once per multiple";
  Score().Add(1);
  Step(3);
  EXPECT_EQ(Game().currentBallFallingSpeed, 4.5f);
  // 501 + 499 = 1000, the next multiple; one frame there adds one rise, 4.5 to 5.5.
  Score().Add(499);
  Step(1);
  EXPECT_EQ(Game().currentBallFallingSpeed, 5.5f);
}

TEST_F(EscalationTest, ClampsAtTheCeilingAndEnds) {
  Score().Add(500);
  StartPlaying();  // the first step runs at once: 2.5
  // Twelve more rises of 1 take 2.5 to 14.5, still under 15, so the next frame adds a full step
  // before the ceiling is applied.
  Step(12);
  EXPECT_EQ(Game().currentBallFallingSpeed, 14.5f);
  Step(1);
  EXPECT_EQ(Game().currentBallFallingSpeed, 15.5f) << "the fourteenth step passes the ceiling";
  BallController* fast = nullptr;
  // Finds a ball that took 15.5, to show after the clamp that the ceiling is not handed on to it.
  for (BallController* ball : Game().listBallControl) {
    if (ball->Object().ActiveSelf() && ball->fallingSpeed == 15.5f) fast = ball;
  }
  ASSERT_NE(fast, nullptr);
  Step(1);
  EXPECT_EQ(Game().currentBallFallingSpeed, 15.0f);
  EXPECT_EQ(fast->fallingSpeed, 15.5f) << "objects that took 15.5 keep it";
  Score().Add(500);
  Step(5);
  EXPECT_EQ(Game().currentBallFallingSpeed, 15.0f) << "the escalation has ended";
}

TEST_F(EscalationTest, HandsTheNewSpeedToEveryActiveBallAndItem) {
  StartPlaying();
  Step(3);
  // A dropped item falling, and an idle one that must keep its speed.
  world->random.Script({0});
  Game().CreateBoostUp({0, 4, 0});
  ItemController& falling = *Game().listHiddenGunsItem[0];
  ItemController& idle = *Game().GetMissileItem();
  idle.fallingSpeed = 0.25f;
  Score().Add(500);
  Step(1);
  EXPECT_EQ(Game().currentBallFallingSpeed, 2.5f);
  EXPECT_EQ(falling.fallingSpeed, 2.5f);
  EXPECT_EQ(idle.fallingSpeed, 0.25f);
  int active = 0;
  for (BallController* ball : Game().listBallControl) {
    if (!ball->Object().ActiveSelf()) continue;
    ++active;
    EXPECT_EQ(ball->fallingSpeed, 2.5f);
  }
  // Keeps the loop above from passing only because no ball was active.
  EXPECT_GT(active, 0);
  for (ItemController* coin : Game().listCoin) {
    if (coin->Object().ActiveSelf()) {
      EXPECT_EQ(coin->fallingSpeed, 2.5f);
    }
  }
}

TEST_F(EscalationTest, ACoinWaitingForRoomTakesTheNewSpeed) {
  ItemController& blocker = *Game().GetCoinItem();
  blocker.Object().transform.SetPosition({0, Game().yPos, 0});
  blocker.Object().SetActive(true);
  world->Physics().SyncTransforms();
  // x 0 and a kind draw of 0.05 put a coin onto the blocker; the further zeros keep its retries
  // there.
  world->random.Script({0, 0.05, 0, 0, 0});
  StartPlaying();
  ItemController& waiting = *Game().listCoin[1];
  ASSERT_FALSE(waiting.GetComponent<CircleCollider>()->Enabled());
  Score().Add(500);
  Step(1);
  EXPECT_EQ(waiting.fallingSpeed, 2.5f);
}

TEST_F(EscalationTest, AContinuedGameKeepsItsSpeed) {
  Score().Add(500);
  StartPlaying();
  Step(2);
  const float speed = Game().currentBallFallingSpeed;
  Game().Revive();
  Step(1);
  // Takes the score off 500, since continuing at a multiple would raise the speed again and hide
  // whether it was kept.
  Score().Add(1);
  Game().SetContinueGame();
  Step(2);
  EXPECT_EQ(Game().currentBallFallingSpeed, speed);
}

}  // namespace
}  // namespace nf::testing
