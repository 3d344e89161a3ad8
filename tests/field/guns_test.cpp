// The ship's guns on the real main scene: the volley layouts, the firing
// cadence, the hidden-guns draw at its band edges, extensions and countdowns.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "field/gun_layout.hpp"
#include "platform/sprite_renderer.hpp"
#include "progression/data_controller.hpp"
#include "ship_fixture.hpp"

namespace nf::testing {
namespace {

class GunsTest : public ShipFixture {
 protected:
  // Steps until the next volley leaves (at most `limit` frames); returns the
  // frames stepped, or -1 when none left.
  int StepToNextVolley(int limit = 60) {
    const int before = GameManager::counts.bulletsFired;
    for (int i = 1; i <= limit; ++i) {
      Step(1);
      if (GameManager::counts.bulletsFired != before) return i;
    }
    return -1;
  }

  SceneObject* Gun(Gun g) {
    PlayerController& s = Ship();
    SceneObject* guns[] = {s.centerGun, s.leftGun, s.rightGun, s.leftCenterGun, s.rightCenterGun};
    return guns[static_cast<int>(g)];
  }

  std::vector<bool> ShownGuns() {
    std::vector<bool> out;
    for (int i = 0; i < kGunSlots; ++i) out.push_back(Gun(static_cast<nf::Gun>(i))->ActiveSelf());
    return out;
  }
};

// ------------------------------------------------------------------ draws

struct DrawCase {
  const char* name;
  float draw;
  int guns;
  float grantedTime;  // with the default tunables
};

// The edges of the bands, on both sides. The float nearest 0.2 (and 0.4,
// 0.6) lies just above it, so it falls out of its band; 0.3f lies above 0.3
// and stays in.
const DrawCase kDrawCases[] = {
    {"zero", 0.0f, 5, 5},
    {"just below 0.2", std::nextafter(0.2f, 0.0f), 5, 5},
    {"float nearest 0.2", 0.2f, 2, 10},
    {"between 5 and 4 guns", 0.25f, 2, 10},
    {"just below 0.3", std::nextafter(0.3f, 0.0f), 2, 10},
    {"float nearest 0.3", 0.3f, 4, 10},
    {"just below 0.4", std::nextafter(0.4f, 0.0f), 4, 10},
    {"float nearest 0.4", 0.4f, 2, 10},
    {"just below 0.5", std::nextafter(0.5f, 0.0f), 2, 10},
    {"exactly 0.5", 0.5f, 3, 10},
    {"just below 0.6", std::nextafter(0.6f, 0.0f), 3, 10},
    {"float nearest 0.6", 0.6f, 2, 10},
    {"one", 1.0f, 2, 10},
};

TEST_F(GunsTest, HiddenGunsDrawFollowsTheBandEdgesAndGrantsTheirTime) {
  StartPlaying();
  Step(2);
  for (const DrawCase& c : kDrawCases) {
    SCOPED_TRACE(c.name);
    Ship().gunCount = 1;
    CollectHiddenGuns(c.draw);
    EXPECT_EQ(world->random.ScriptedLeft(), 0u) << "the pickup must make exactly one draw";
    EXPECT_EQ(Ship().gunCount, c.guns);
    // The countdown's first step has already taken off this frame's time.
    EXPECT_NEAR(Ship().hiddenGunsTime, c.grantedTime - Frame(), 1e-4f);
  }
}

TEST_F(GunsTest, FiveGunsTakeTheTripleGunsTimeNotTheFiveGunsTime) {
  Game().tripleGunsTime = 7;
  Game().fiveGunsTime = 2;
  Game().doubleGunsTime = 11;
  StartPlaying();
  Step(1);
  CollectHiddenGuns(0.1f);
  EXPECT_EQ(Ship().gunCount, 5);
  EXPECT_NEAR(Ship().hiddenGunsTime, 7 - Frame(), 1e-4f);
}

// Through the physics, not a direct call: the item and the ship both act on
// the one contact, and the item leaves the field as it does.
TEST_F(GunsTest, AHiddenGunsItemFallingOntoTheShipArmsItsGuns) {
  Game().SetGameState(GameState::Playing);  // no spawner, whose draws would take the scripted one
  Step(1);
  ItemController& item = *Game().GetHiddenGunsItem();
  const Vec2 ship = ShipXY();
  item.Object().transform.SetPosition({ship.x, ship.y + 3});
  item.fallingSpeed = 6;
  item.Object().SetActive(true);
  item.MoveDown();
  world->random.Script({0.1});
  for (int frame = 0; frame < 120 && item.Object().ActiveSelf(); ++frame) Step(1);
  EXPECT_FALSE(item.Object().ActiveSelf()) << "the item never reached the ship";
  EXPECT_EQ(world->random.ScriptedLeft(), 0u) << "the pickup made its draw";
  EXPECT_EQ(Ship().gunCount, 5);
  EXPECT_GT(Ship().hiddenGunsTime, 0);
}

// ------------------------------------------------------------------ extensions

struct ExtensionCase {
  float firstDraw;
  int guns;
  float granted;
  float added;  // the time named after the current count
};

const ExtensionCase kExtensionCases[] = {
    {0.0f, 5, 5, 3},
    {0.35f, 4, 10, 4},
    {0.55f, 3, 10, 5},
    {0.9f, 2, 10, 10},
};

TEST_F(GunsTest, AFurtherPickupKeepsTheCountAddsItsTimeAndRestartsTheCountdown) {
  for (const ExtensionCase& c : kExtensionCases) {
    SCOPED_TRACE(c.guns);
    RestartApp();
    StartPlaying();
    Step(1);
    CollectHiddenGuns(c.firstDraw);
    ASSERT_EQ(Ship().gunCount, c.guns);

    // No draw is made for an extension: a scripted one stays unread.
    world->random.Script({0.0});
    TouchItem(*Game().GetHiddenGunsItem());
    EXPECT_EQ(world->random.ScriptedLeft(), 1u);
    world->random.Script({});
    EXPECT_EQ(Ship().gunCount, c.guns);
    const float expected = c.granted - Frame() + c.added - Frame();
    EXPECT_NEAR(Ship().hiddenGunsTime, expected, 1e-4f);

    // One countdown runs: the old one was stopped, so time goes at one rate.
    Step(30);
    EXPECT_NEAR(Ship().hiddenGunsTime, expected - 30 * Frame(), 1e-3f);
  }
}

TEST_F(GunsTest, TheCountdownEndsInOneGunShownFromTheNextVolleyAndTheNextPickupDrawsAnew) {
  Game().doubleGunsTime = 0.25f;
  StartPlaying();
  Step(1);
  CollectHiddenGuns(0.9f);
  ASSERT_EQ(Ship().gunCount, 2);
  const int volleyFrames = StepToNextVolley();
  ASSERT_GT(volleyFrames, 0);
  EXPECT_EQ(ShownGuns(), (std::vector<bool>{false, true, true, false, false}));

  int frames = volleyFrames;
  while (Ship().gunCount != 1 && frames < 60) {
    Step(1);
    ++frames;
  }
  ASSERT_EQ(Ship().gunCount, 1);
  EXPECT_LE(Ship().hiddenGunsTime, 0.0f);
  // 0.25 s of countdown at 1/60 s a frame, its first step at the pickup; the
  // frame after the last one ends it.
  EXPECT_NEAR(frames, 15, 1);
  // The two-gun layout stays until the next volley shows the centre gun alone.
  EXPECT_EQ(ShownGuns(), (std::vector<bool>{false, true, true, false, false}));
  const int fired = GameManager::counts.bulletsFired;
  ASSERT_GT(StepToNextVolley(), 0);
  EXPECT_EQ(GameManager::counts.bulletsFired - fired, 1);
  EXPECT_EQ(ShownGuns(), (std::vector<bool>{true, false, false, false, false}));

  CollectHiddenGuns(0.35f);
  EXPECT_EQ(Ship().gunCount, 4);
}

// ------------------------------------------------------------------ layouts

struct GunPlacement {
  nf::Gun gun;
  Vec2 local;
  float degrees;
};

// Distinct places and turns, so that a gun firing from the wrong place or
// along the wrong axis shows.
const GunPlacement kPlacements[] = {
    {nf::Gun::Center, {0.0f, 0.6f}, 0},      {nf::Gun::Left, {-0.55f, 0.1f}, 25},
    {nf::Gun::Right, {0.55f, 0.1f}, -25},    {nf::Gun::LeftCenter, {-0.3f, 0.35f}, 12},
    {nf::Gun::RightCenter, {0.3f, 0.35f}, -12},
};

struct LayoutCase {
  float draw;  // -1: no pickup, the single gun
  int guns;
  std::vector<bool> shown;  // centre, left, right, left-centre, right-centre
  std::vector<nf::Gun> shots;
};

const LayoutCase kLayoutCases[] = {
    {-1, 1, {true, false, false, false, false}, {nf::Gun::Center}},
    {0.9f, 2, {false, true, true, false, false}, {nf::Gun::Left, nf::Gun::Right}},
    {0.55f, 3, {true, true, true, false, false}, {nf::Gun::Center, nf::Gun::Left, nf::Gun::Right}},
    {0.35f, 4, {true, true, true, true, true},
     {nf::Gun::Center, nf::Gun::Left, nf::Gun::Right, nf::Gun::RightCenter, nf::Gun::LeftCenter}},
    {0.0f, 5, {true, true, true, true, true},
     {nf::Gun::Center, nf::Gun::Left, nf::Gun::Right, nf::Gun::RightCenter, nf::Gun::LeftCenter}},
};

TEST_F(GunsTest, EachGunCountShowsItsGunsAndFiresFromTheirMuzzlesAlongTheirUpAxes) {
  for (const LayoutCase& c : kLayoutCases) {
    SCOPED_TRACE(c.guns);
    RestartApp();
    for (const GunPlacement& p : kPlacements) {
      Gun(p.gun)->transform.SetLocalPosition({p.local.x, p.local.y, 0});
      Gun(p.gun)->transform.SetLocalEulerAngles({0, 0, p.degrees});
    }
    // A taller centre gun: its height sets every muzzle offset, and no other
    // gun shares it.
    Gun(nf::Gun::Center)->transform.SetLocalScale({1, 1.8f, 1});
    StartPlaying();
    if (c.draw >= 0) CollectHiddenGuns(c.draw);
    ASSERT_EQ(Ship().gunCount, c.guns);
    ClearBullets();
    ASSERT_GT(StepToNextVolley(), 0);

    EXPECT_EQ(ShownGuns(), c.shown);
    const std::vector<BulletController*> bullets = LiveBullets();
    ASSERT_EQ(bullets.size(), c.shots.size());
    const SpriteRenderer& centre = *Gun(nf::Gun::Center)->GetComponent<SpriteRenderer>();
    const float h = centre.sprite->worldSize.y * Gun(nf::Gun::Center)->transform.LossyScale().y;
    for (std::size_t i = 0; i < bullets.size(); ++i) {
      SCOPED_TRACE(i);
      const Transform& gun = Gun(c.shots[i])->transform;
      const float turn = gun.EulerAngles().z * kDegToRad;
      const Vec2 up{-std::sin(turn), std::cos(turn)};
      const BulletController& b = *bullets[i];
      EXPECT_NEAR(b.movingDirection.x, up.x, 1e-5f);
      EXPECT_NEAR(b.movingDirection.y, up.y, 1e-5f);
      // Fired from the muzzle; the bullet's first step has already moved it.
      const Vec2 muzzle = gun.Position().xy() + up * (h / 2);
      const Vec2 at = b.Object().transform.Position().xy() - up * (b.movingSpeed * Frame());
      EXPECT_NEAR(at.x, muzzle.x, 1e-4f);
      EXPECT_NEAR(at.y, muzzle.y, 1e-4f);
    }
  }
}

// ------------------------------------------------------------------ cadence

TEST_F(GunsTest, TheFirstVolleyLeavesAtOnceThenOnePerShootingWaitAskedAfterEachVolley) {
  const int slow = FramesToWait(DataController::GetShootingWaitTime());
  const int fast = FramesToWait(DataController::minShootingWaitTime);
  ASSERT_GT(slow, fast);
  const int before = GameManager::counts.bulletsFired;
  StartPlaying();
  EXPECT_EQ(GameManager::counts.bulletsFired - before, 1) << "the first volley leaves inside PlayingGame";

  std::vector<int> volleys;
  for (int frame = 1; frame <= 2 * slow + 2 * fast; ++frame) {
    const int fired = GameManager::counts.bulletsFired;
    Step(1);
    if (GameManager::counts.bulletsFired != fired) volleys.push_back(frame);
    // Right after the second volley the upgrade is bought: the wait that
    // volley began keeps its length; the waits after it are the fastest.
    if (frame == slow) DataController::Increase_SS_Level(49);
  }
  EXPECT_EQ(volleys, (std::vector<int>{slow, 2 * slow, 2 * slow + fast, 2 * slow + 2 * fast}));
}

// ------------------------------------------------------------------ death and revive

TEST_F(GunsTest, ADeadShipFiresNothingAndComesBackWithOneGunWhileItsCountdownRunsOn) {
  StartPlaying();
  Step(1);
  CollectHiddenGuns(0.0f);  // five guns for 5 s
  ASSERT_EQ(Ship().gunCount, 5);
  Step(10);

  Game().SetGameState(GameState::Revive);
  EXPECT_EQ(ShownGuns(), (std::vector<bool>(5, false)));
  const int fired = GameManager::counts.bulletsFired;
  Step(30);
  EXPECT_EQ(GameManager::counts.bulletsFired, fired);
  const float left = Ship().hiddenGunsTime;
  EXPECT_NEAR(left, 5 - 41 * Frame(), 1e-3f) << "the countdown keeps counting while the ship is dead";

  ClearBullets();
  Game().SetContinueGame();
  EXPECT_EQ(Ship().gunCount, 1);
  EXPECT_EQ(LiveBullets().size(), 1u);
  EXPECT_EQ(ShownGuns(), (std::vector<bool>{true, false, false, false, false}));

  // A pickup now starts a second countdown beside the old one: both count
  // the same time down.
  CollectHiddenGuns(0.9f);
  ASSERT_EQ(Ship().gunCount, 2);
  const float granted = Ship().hiddenGunsTime;
  Step(10);
  EXPECT_NEAR(Ship().hiddenGunsTime, granted - 20 * Frame(), 1e-3f);
}

TEST_F(GunsTest, DyingAndComingBackWithinOneShotWaitKeepsASingleFiringCadence) {
  StartPlaying();
  Step(1);
  Game().SetGameState(GameState::Revive);
  Game().SetContinueGame();
  const int fired = GameManager::counts.bulletsFired;
  const int wait = FramesToWait(DataController::GetShootingWaitTime());
  Step(2 * wait);
  // One volley at the return, then one per wait: two more in two waits. The
  // first life's sequence, still waiting, must not fire beside it.
  EXPECT_EQ(GameManager::counts.bulletsFired - fired, 2);
}

}  // namespace
}  // namespace nf::testing
