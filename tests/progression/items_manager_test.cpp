// The weapon stock: the initial stock on a fresh store, a stock of 0 kept,
// changes stored at once.
#include <gtest/gtest.h>

#include <climits>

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

// A damaged store's values are read as what play could reach, and a full
// stock that takes one more stays full instead of wrapping round.
TEST_F(ItemsManagerTest, StoredStockIsReadAsPlayCouldHaveLeftItAndAddsSaturate) {
  PreferenceStore& prefs = GamePrefs::Get();
  ItemsManager& items = *ItemsManager::Instance;
  prefs.SetInt(ItemsManager::PPK_MISSILE, INT_MAX);
  items.AddMissile(1);
  EXPECT_EQ(items.Missiles(), INT_MAX);
  prefs.SetInt(ItemsManager::PPK_BOMB, -40);
  EXPECT_EQ(items.Bombs(), 0) << "no negative stock on screen";
  items.AddBomb(1);
  EXPECT_EQ(items.Bombs(), 1) << "a pickup on a damaged stock counts from none";
}

}  // namespace
}  // namespace nf::testing
