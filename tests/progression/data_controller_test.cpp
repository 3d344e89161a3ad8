// The upgrade levels in the store and the shot wait and bullet speed they
// give, bit for bit as repeated single-precision steps.
#include <gtest/gtest.h>

#include <climits>

#include "game_fixture.hpp"
#include "progression/data_controller.hpp"

namespace nf::testing {
namespace {

using DataControllerTest = GameFixture;

struct LevelRow {
  int level;
  float wait;
  float speed;
};

// Compared with EXPECT_EQ: the table is the exact float sums, not level * step.
// The wait at level 2 is written to nine digits: 0.1164f is two steps of the
// last digit away from the sum 0.116399996f that eight digits show as 0.1164.
const LevelRow kTable[] = {
    {-3, 0.12f, 40.0f},         {0, 0.12f, 40.0f},          {1, 0.1182f, 40.799999f},
    {2, 0.116399996f, 41.599998f},   {10, 0.10199999f, 47.999992f}, {25, 0.074999981f, 59.999981f},
    {49, 0.031799965f, 79.200035f}, {50, 0.029999964f, 80.000038f}, {60, 0.01199996f, 88.000069f},
};

TEST_F(DataControllerTest, LevelsGiveTheTableBitForBit) {
  PreferenceStore& prefs = GamePrefs::Get();
  for (const LevelRow& row : kTable) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    prefs.SetInt(DataController::SS_Level_PPK, row.level);
    prefs.SetInt(DataController::BP_Level_PPK, row.level);
    EXPECT_EQ(DataController::GetShootingWaitTime(), row.wait);
    EXPECT_EQ(DataController::GetBulletSpeed(), row.speed);
    EXPECT_EQ(DataController::Get_SS_Level(), row.level) << "a stored level comes back unchanged";
    EXPECT_EQ(DataController::Get_BP_Level(), row.level);
  }
}

TEST_F(DataControllerTest, AMissingLevelReadsAndStoresOne) {
  PreferenceStore& prefs = GamePrefs::Get();
  prefs.DeleteKey(DataController::SS_Level_PPK);
  prefs.DeleteKey(DataController::BP_Level_PPK);
  EXPECT_EQ(DataController::GetShootingWaitTime(), 0.1182f) << "level 1 already takes one step";
  EXPECT_EQ(DataController::GetBulletSpeed(), 40.799999f);
  EXPECT_EQ(prefs.GetInt(DataController::SS_Level_PPK, -1), 1);
  EXPECT_EQ(prefs.GetInt(DataController::BP_Level_PPK, -1), 1);
}

TEST_F(DataControllerTest, IncreasingReadsFirstSoAMissingKeyStartsAtOne) {
  PreferenceStore& prefs = GamePrefs::Get();
  prefs.DeleteKey(DataController::SS_Level_PPK);
  prefs.DeleteKey(DataController::BP_Level_PPK);
  DataController::Increase_SS_Level(1);
  EXPECT_EQ(prefs.GetInt(DataController::SS_Level_PPK), 2);
  DataController::Increase_BP_Level(3);
  EXPECT_EQ(prefs.GetInt(DataController::BP_Level_PPK), 4);
  prefs.SetInt(DataController::SS_Level_PPK, 50);
  DataController::Increase_SS_Level(1);
  EXPECT_EQ(prefs.GetInt(DataController::SS_Level_PPK), 51) << "no bound here; the shop stops at 50";
}

// A level only a damaged store holds: the line goes on as the plain loop
// would take it, without taking two thousand million steps per shot.
TEST_F(DataControllerTest, AHugeStoredLevelContinuesTheLineAtOnce) {
  PreferenceStore& prefs = GamePrefs::Get();
  prefs.SetInt(DataController::SS_Level_PPK, INT_MAX);
  prefs.SetInt(DataController::BP_Level_PPK, INT_MAX);
  // Both lines reach the value that a step no longer changes long before.
  float wait = 0.12f, speed = 40.0f;
  const float waitStep = (0.12f - 0.03f) / 50.0f, speedStep = (80.0f - 40.0f) / 50.0f;
  for (int i = 0; i < 25'000'000; ++i) {
    wait = wait - waitStep;
    speed = speedStep + speed;
  }
  for (int shot = 0; shot < 100; ++shot) {
    ASSERT_EQ(DataController::GetShootingWaitTime(), wait);
    ASSERT_EQ(DataController::GetBulletSpeed(), speed);
  }
  EXPECT_EQ(DataController::Get_SS_Level(), INT_MAX) << "the stored level comes back unchanged";
}

TEST_F(DataControllerTest, LevelsOutliveTheApp) {
  DataController::Increase_BP_Level(9);
  RestartApp();
  EXPECT_EQ(DataController::Get_BP_Level(), 10);
  EXPECT_EQ(DataController::GetBulletSpeed(), 47.999992f);
}

}  // namespace
}  // namespace nf::testing
