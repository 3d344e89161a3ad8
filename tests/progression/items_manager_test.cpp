// The weapon stock: the initial stock on a fresh store, a stock of 0 kept,
// changes stored at once.
#include <gtest/gtest.h>

#include "game_fixture.hpp"

namespace nf::testing {
namespace {

using ItemsManagerTest = GameFixture;

TEST_F(ItemsManagerTest, AFreshStoreHoldsOneOfEachAfterStartUp) {
  PreferenceStore& prefs = GamePrefs::Get();
  for (std::string_view key : {ItemsManager::PPK_MISSILE, ItemsManager::PPK_BOMB, ItemsManager::PPK_LASER}) {
    EXPECT_TRUE(prefs.HasKey(key)) << key;
    EXPECT_EQ(prefs.GetInt(key), 1) << key;
  }
  const ItemsManager& items = *ItemsManager::Instance;
  EXPECT_EQ(items.Missiles(), 1);
  EXPECT_EQ(items.Bombs(), 1);
  EXPECT_EQ(items.Lasers(), 1);
}

TEST_F(ItemsManagerTest, AStockOfZeroStaysZeroAtTheNextStartAndMissingKeysGetTheInitialStock) {
  ItemsManager::Instance->AddMissile(-1);
  ItemsManager::Instance->AddLaser(6);
  RestartApp([](PreferenceStore& prefs) { prefs.DeleteKey(ItemsManager::PPK_BOMB); });
  const ItemsManager& items = *ItemsManager::Instance;
  EXPECT_EQ(items.Missiles(), 0);
  EXPECT_EQ(items.Bombs(), 1);
  EXPECT_EQ(items.Lasers(), 7);
}

TEST_F(ItemsManagerTest, AMissingKeyReadsZeroAndChangesHaveNoBound) {
  PreferenceStore& prefs = GamePrefs::Get();
  prefs.DeleteKey(ItemsManager::PPK_LASER);
  ItemsManager& items = *ItemsManager::Instance;
  EXPECT_EQ(items.Lasers(), 0);
  items.AddLaser(-2);
  EXPECT_EQ(prefs.GetInt(ItemsManager::PPK_LASER), -2);
}

}  // namespace
}  // namespace nf::testing
