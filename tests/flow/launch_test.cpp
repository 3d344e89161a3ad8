// Launching the three weapons from the stock: the stock and the weapon in
// flight decide, each weapon on its own.
#include <gtest/gtest.h>

#include "field/boost_up_controller.hpp"
#include "game_fixture.hpp"

namespace nf::testing {
namespace {

using LaunchTest = GameFixture;

// Runs the same launch rules over three weapons by table, one row each. A row joins the launch
// method, the controller member holding that weapon's single object, the stock key in GamePrefs
// and the expected type. Tests set the stock through the key, launch, then read the object's
// active flag and the remaining count; an active object means the weapon is in flight and blocks
// its own next launch.
struct Weapon {
  const char* name;
  void (GameManager::*launch)(Vec3);
  // Points to the member of GameManager, not to an object, so a test reads the weapon of the scene
  // it runs in.
  BoostUpController* GameManager::*object;
  std::string_view key;
  BoostUpType type;
};

const Weapon kWeapons[] = {
    {"missile", &GameManager::CreateMissile, &GameManager::missileControl, ItemsManager::PPK_MISSILE,
     BoostUpType::MISSILE},
    {"bomb", &GameManager::CreateBomb, &GameManager::bombControl, ItemsManager::PPK_BOMB, BoostUpType::BOMB},
    {"laser", &GameManager::CreateLaser, &GameManager::laserControl, ItemsManager::PPK_LASER, BoostUpType::LASER},
};

TEST_F(LaunchTest, PrepareMakesOneIdleObjectPerWeapon) {
  for (const Weapon& w : kWeapons) {
    SCOPED_TRACE(w.name);
    BoostUpController* weapon = Game().*w.object;
    ASSERT_NE(weapon, nullptr);
    EXPECT_FALSE(weapon->Object().ActiveSelf());
    EXPECT_EQ(weapon->boostUpType, w.type);
    EXPECT_TRUE(weapon->Object().CompareTag("Destroy")) << "the weapons explode balls through this tag";
  }
}

TEST_F(LaunchTest, AnEmptyStockLaunchesNothing) {
  for (const Weapon& w : kWeapons) {
    SCOPED_TRACE(w.name);
    // Set to 0 by hand, as a stock may already hold something when the test starts.
    GamePrefs::Get().SetInt(w.key, 0);
    (Game().*w.launch)({0, -6, 0});
    EXPECT_FALSE((Game().*w.object)->Object().ActiveSelf());
    EXPECT_EQ(GamePrefs::Get().GetInt(w.key), 0);
  }
}

TEST_F(LaunchTest, ALaunchTakesOneFromTheStockAndFliesFromThePosition) {
  StartPlaying();
  for (const Weapon& w : kWeapons) {
    SCOPED_TRACE(w.name);
    GamePrefs::Get().SetInt(w.key, 3);
    (Game().*w.launch)({1.5f, -6, 4});
    const SceneObject& weapon = (Game().*w.object)->Object();
    EXPECT_TRUE(weapon.ActiveSelf());
    EXPECT_EQ(GamePrefs::Get().GetInt(w.key), 2);
    EXPECT_FLOAT_EQ(weapon.transform.Position().x, 1.5f);
    // One frame at the missile's 30 units per second is 30 / 60 = 0.5, so 0.6 allows for a first
    // step taken inside the launch.
    EXPECT_NEAR(weapon.transform.Position().y, -6, 0.6f) << "it starts rising from the ship";
    EXPECT_EQ(weapon.transform.Position().z, 0);
  }
}

TEST_F(LaunchTest, AWeaponInFlightRefusesASecondLaunchButNotTheOthers) {
  StartPlaying();
  for (const Weapon& w : kWeapons) GamePrefs::Get().SetInt(w.key, 3);
  Game().CreateMissile({0, -6, 0});
  // Lets the missile rise away from -6, so that a second launch placing it again would change its
  // y.
  Step(2);
  ASSERT_TRUE(Game().missileControl->Object().ActiveSelf());
  const float y = Game().missileControl->GetTransform().Position().y;
  Game().CreateMissile({2, -6, 0});
  EXPECT_EQ(GamePrefs::Get().GetInt(ItemsManager::PPK_MISSILE), 2);
  EXPECT_EQ(Game().missileControl->GetTransform().Position().y, y) << "the flying missile was not moved back";
  Game().CreateBomb({0, -6, 0});
  EXPECT_TRUE(Game().bombControl->Object().ActiveSelf());
  EXPECT_EQ(GamePrefs::Get().GetInt(ItemsManager::PPK_BOMB), 2);
}

TEST_F(LaunchTest, AWeaponBackFromItsFlightCanBeLaunchedAgain) {
  StartPlaying();
  GamePrefs::Get().SetInt(ItemsManager::PPK_MISSILE, 2);
  Game().CreateMissile({0, -6, 0});
  // 30 units per second: off the top of a 16-unit field within a second.
  Step(60);
  // Must hold before the second launch, which a missile still in flight would refuse; the two
  // launches bring the stock from 2 to 0.
  ASSERT_FALSE(Game().missileControl->Object().ActiveSelf());
  Game().CreateMissile({0, -6, 0});
  EXPECT_TRUE(Game().missileControl->Object().ActiveSelf());
  EXPECT_EQ(GamePrefs::Get().GetInt(ItemsManager::PPK_MISSILE), 0);
}

}  // namespace
}  // namespace nf::testing
