// The launched weapons on the real main scene: the rise and its end at the
// top of the screen or in Revive, the bomb's seven-way volleys and its spin.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "field/boost_up_controller.hpp"
#include "platform/collider.hpp"
#include "progression/data_controller.hpp"
#include "progression/items_manager.hpp"
#include "ship_fixture.hpp"

namespace nf::testing {
namespace {

// Runs the same checks over three launched weapons by describing each as a row of pointers to
// GameManager members: its controller, its launch method and its speed. A launch takes the first
// step at once, and the bomb also fires its first volley then; Step plays the frames that follow.
// In a frame a weapon first tests where it stands and only then moves, so tests read the position
// before stepping. Each kind has a single controller that is launched again and again, so tests
// that loop put it away with SetActive(false) when it may still be flying.
struct Kind {
  const char* name;
  BoostUpType type;
  BoostUpController* GameManager::*control;
  void (GameManager::*launch)(Vec3);
  float GameManager::*speed;
  float defaultSpeed;
};

// The order is relied on: Bomb() takes row 1, and the test of the weapons that do not fire takes
// rows 0 and 2.
const Kind kKinds[] = {
    {"missile", BoostUpType::MISSILE, &GameManager::missileControl, &GameManager::CreateMissile,
     &GameManager::missileMovingSpeed, 30},
    {"bomb", BoostUpType::BOMB, &GameManager::bombControl, &GameManager::CreateBomb, &GameManager::bombMovingSpeed,
     5},
    {"laser", BoostUpType::LASER, &GameManager::laserControl, &GameManager::CreateLaser,
     &GameManager::laserMovingSpeed, 25},
};

class BoostUpTest : public ShipFixture {
 protected:
  void SetUp() override {
    ShipFixture::SetUp();
    // Enough stock for every launch a test makes.
    ItemsManager::Instance->AddMissile(50);
    ItemsManager::Instance->AddBomb(50);
    ItemsManager::Instance->AddLaser(50);
  }

  BoostUpController& Weapon(const Kind& k) { return *(Game().*k.control); }
  void Launch(const Kind& k, Vec2 at) { (Game().*k.launch)({at.x, at.y, 0}); }
  const Kind& Bomb() { return kKinds[1]; }
  bool Flying(const Kind& k) { return Weapon(k).Object().ActiveSelf(); }
  float ViewportY(Vec3 p) { return Cam().WorldToViewportPoint(p).y; }

  // The lowest world y whose viewport y is 1.1 or more.
  float LowestYAtLeaveLine() {
    // Converting to world space and back rounds, so the first guess may land on either side of
    // 1.1. The first loop climbs until the line is reached, the second goes down while the next
    // lower float still reaches it. The float just under the result therefore reads less than 1.1,
    // which the test of the line depends on.
    float y = Cam().ViewportToWorldPoint({0.5f, 1.1f, 0}).y;
    while (ViewportY({0, y, 0}) < 1.1f) y = std::nextafter(y, 1e9f);
    while (ViewportY({0, std::nextafter(y, -1e9f), 0}) >= 1.1f) y = std::nextafter(y, -1e9f);
    return y;
  }
};

// In firing order, because the tests compare bullet by bullet. The diagonals keep their length of
// about 1.41, so a normalised direction would not match.
const Vec2 kSevenWays[] = {{0, 1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};

TEST_F(BoostUpTest, TheWeaponsCarryTheirKindAndTheDestroyTagThatExplodesBalls) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(Weapon(k).boostUpType, k.type);
    EXPECT_TRUE(Weapon(k).Object().CompareTag("Destroy"));
    // The tag alone would reach no ball; a contact needs a collider as well.
    EXPECT_NE(Weapon(k).Object().GetComponent<Collider>(), nullptr);
    EXPECT_FALSE(Flying(k)) << "idle until launched";
  }
}

TEST_F(BoostUpTest, EachWeaponRisesAtItsSpeedAndLeavesInTheFirstFrameAtViewportY1_1) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    // The scene's speed is checked first because the expected distances below are worked out from
    // defaultSpeed.
    ASSERT_EQ(Game().*k.speed, k.defaultSpeed);
    const Vec2 from{1.5f, -5};
    Launch(k, from);
    ASSERT_TRUE(Flying(k));
    EXPECT_NEAR(Weapon(k).Object().transform.Position().y, from.y + k.defaultSpeed * Frame(), 1e-4f)
        << "the first step moves at once";
    int frames = 0;
    // The bound ends the loop for a weapon that never leaves, and the check after the loop then
    // reports it.
    while (Flying(k) && frames < 1000) {
      // Taken before the frame, since this is the position the weapon tests. The frame that
      // carries it over the line still moves it, and the next one removes it.
      const Vec3 before = Weapon(k).Object().transform.Position();
      Step(1);
      ++frames;
      const Vec3 now = Weapon(k).Object().transform.Position();
      if (!Flying(k)) {
        // Removed in the first frame that found it on or past the line.
        EXPECT_GE(ViewportY(before), 1.1f);
        EXPECT_EQ(now.y, before.y) << "the frame that removes it does not move it";
        break;
      }
      EXPECT_LT(ViewportY(before), 1.1f) << "still flying after reaching the line";
      EXPECT_NEAR(now.y - before.y, k.defaultSpeed * Frame(), 1e-4f);
      EXPECT_EQ(now.x, from.x);
      EXPECT_EQ(now.z, 0);
    }
    EXPECT_FALSE(Flying(k));
  }
}

TEST_F(BoostUpTest, AWeaponAtViewportY1_1IsRemovedAndOneJustBelowFliesOn) {
  const float line = LowestYAtLeaveLine();
  // One float lower is the closest a weapon can be to the line without being on it.
  const float below = std::nextafter(line, -1e9f);
  const float top = Cam().ViewportToWorldPoint({0.5f, 1.0f, 0}).y;
  struct Case {
    const char* name;
    float y;
    bool removed;
  };
  const Case cases[] = {{"at 1.1", line, true}, {"just below 1.1", below, false}, {"at the top edge", top, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Kind& k : kKinds) {
      SCOPED_TRACE(k.name);
      // With no speed, neither the launch step nor the three frames can shift y off the exact
      // float under test.
      Game().*k.speed = 0;  // the weapon stays on the line
      Launch(k, {0, c.y});
      ASSERT_TRUE(Flying(k)) << "the launch's own step makes no test";
      Step(3);
      EXPECT_EQ(!Flying(k), c.removed);
      // Weapons below the line are still flying here and must be idle before the next case
      // launches them.
      Weapon(k).Object().SetActive(false);
    }
  }
}

TEST_F(BoostUpTest, RevivingRemovesARisingWeaponAtItsNextFrameOtherStatesLetItRise) {
  const GameState states[] = {GameState::Revive, GameState::GameOver, GameState::Coin,   GameState::Laser,
                              GameState::Bomb,   GameState::Missile,  GameState::Playing};
  for (GameState state : states) {
    SCOPED_TRACE(static_cast<int>(state));
    for (const Kind& k : kKinds) {
      SCOPED_TRACE(k.name);
      // Launching in Prepare and playing one frame first means the new state meets a weapon
      // already on its way up.
      Game().SetGameState(GameState::Prepare);
      Launch(k, {0, -4});
      Step(1);
      Game().SetGameState(state);
      // Read between the state change and the frame, so the difference below is exactly one step.
      const float y = Weapon(k).Object().transform.Position().y;
      Step(1);
      if (state == GameState::Revive) {
        EXPECT_FALSE(Flying(k));
      } else {
        EXPECT_TRUE(Flying(k));
        EXPECT_NEAR(Weapon(k).Object().transform.Position().y - y, k.defaultSpeed * Frame(), 1e-4f);
      }
      Weapon(k).Object().SetActive(false);
    }
  }
}

TEST_F(BoostUpTest, TheBombFiresSevenFixedWaysAtOnceFromWhereItIs) {
  // The counter runs on across launches, so only the difference is compared.
  const int fired = GameManager::counts.bulletsFired;
  Launch(Bomb(), {1, -4});
  const std::vector<BulletController*> bullets = LiveBullets();
  ASSERT_EQ(bullets.size(), 7u);
  EXPECT_EQ(GameManager::counts.bulletsFired - fired, 7);
  // The rise's first step came first: the bomb has moved by one frame.
  const Vec2 bomb{1, -4 + 5 * Frame()};
  for (std::size_t i = 0; i < bullets.size(); ++i) {
    SCOPED_TRACE(i);
    const BulletController& b = *bullets[i];
    EXPECT_EQ(b.movingDirection, kSevenWays[i]) << "not normalised, in firing order";
    // A bullet also moves one step when fired. Taking that step back along its own direction gives
    // the point it was fired from, which must be the bomb's place for all seven.
    const Vec2 from = b.Object().transform.Position().xy() - b.movingDirection * (b.movingSpeed * Frame());
    EXPECT_NEAR(from.x, bomb.x, 1e-4f);
    EXPECT_NEAR(from.y, bomb.y, 1e-4f);
  }
}

TEST_F(BoostUpTest, TheBombSpinsButItsLaterVolleysKeepTheWorldDirectionsAtTheShootingCadence) {
  const int slow = FramesToWait(DataController::GetShootingWaitTime());
  const int fast = FramesToWait(DataController::minShootingWaitTime);
  // If the two waits came to the same number of frames, the change of cadence could not be seen.
  ASSERT_GT(slow, fast);
  Launch(Bomb(), {0, -6});
  std::vector<int> volleys;
  for (int frame = 1; frame <= 2 * slow + 2 * fast; ++frame) {
    const int fired = GameManager::counts.bulletsFired;
    // Cleared before the frame, so the bullets found after it are this frame's volley alone,
    // without those of the launch or of earlier volleys.
    ClearBullets();
    Step(1);
    const int shots = GameManager::counts.bulletsFired - fired;
    if (shots == 0) continue;
    volleys.push_back(frame);
    EXPECT_EQ(shots, 7);
    std::vector<BulletController*> bullets = LiveBullets();
    ASSERT_EQ(bullets.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(bullets[i]->movingDirection, kSevenWays[i]);
    // Raised right after the first volley, when the next wait has already begun at the old length.
    // With waits of 10 and 4 frames, the volleys would come at 10, 20, 24 and 28.
    if (frame == slow) DataController::Increase_SS_Level(49);  // the fastest waits from the next one on
  }
  EXPECT_EQ(volleys, (std::vector<int>{slow, 2 * slow, 2 * slow + fast, 2 * slow + 2 * fast}));
  // 150 degrees a second: the launch step and every frame since.
  const float z = Weapon(Bomb()).Object().transform.EulerAngles().z;
  // The 1 added to the frames is the launch's own step, which turns the bomb too.
  const float turned = 150.0f * static_cast<float>(2 * slow + 2 * fast + 1) * Frame();
  // Both angles are brought into one turn before they are compared; adding 360 first makes -90
  // read as 270.
  EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), std::fmod(turned, 360.0f), 1e-2f);
}

TEST_F(BoostUpTest, ARelaunchedBombReusesItsSevenDirections) {
  Launch(Bomb(), {0, -4});
  Step(1);
  Weapon(Bomb()).Object().SetActive(false);
  // Without this the first launch's bullets would be counted with the second's.
  ClearBullets();
  Launch(Bomb(), {0, -4});
  // A launch that added its directions to the list again would leave 14 here.
  EXPECT_EQ(Weapon(Bomb()).listDirection.size(), 7u);
  EXPECT_EQ(LiveBullets().size(), 7u);
}

TEST_F(BoostUpTest, TheMissileAndTheLaserFireNothingAndDoNotSpin) {
  for (const Kind& k : {kKinds[0], kKinds[2]}) {
    SCOPED_TRACE(k.name);
    const int fired = GameManager::counts.bulletsFired;
    Launch(k, {0, -6});
    Step(20);
    EXPECT_EQ(GameManager::counts.bulletsFired, fired);
    EXPECT_EQ(Weapon(k).Object().transform.EulerAngles().z, 0);
    // The controller type is shared by the three weapons, but only the bomb has directions to fill
    // in.
    EXPECT_TRUE(Weapon(k).listDirection.empty());
    Weapon(k).Object().SetActive(false);
  }
}

}  // namespace
}  // namespace nf::testing
