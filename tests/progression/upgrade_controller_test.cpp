// The upgrade screen: prices doubled from the stored levels (64-bit past
// level 30), the buttons' strict guard, purchases, the level-50 stop and the
// way back to the main scene.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "progression/data_controller.hpp"
#include "progression/upgrade_controller.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/screens_fixture.hpp"
#include "scenes/upgrade_scene.hpp"

namespace nf::testing {
namespace {

class UpgradeScreenTest : public ScreensFixture {
 protected:
  // The player comes from the main menu, as in the game.
  void SetUp() override {
    ScreensFixture::SetUp();
    Boot(kMainSceneName);
  }

  // Stores the levels, then opens the screen (its start reads them).
  UpgradeController& Open(int ssLevel, int bpLevel) {
    GamePrefs::Get().SetInt(DataController::SS_Level_PPK, ssLevel);
    GamePrefs::Get().SetInt(DataController::BP_Level_PPK, bpLevel);
    GoTo(kUpgradeSceneName);
    return Screen();
  }
  UpgradeController& Screen() {
    UpgradeController* screen = world->FindFirst<UpgradeController>();
    if (!screen) throw std::runtime_error("the upgrade screen is not up");
    return *screen;
  }
};

TEST_F(UpgradeScreenTest, ThePriceOnEntryIsTheBaseDoubledOncePerLevelAboveOne) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    int level;
    std::int64_t price;
  };
  const Case cases[] = {
      {1, 5},
      {2, 10},
      {3, 20},
      {4, 40},
      {5, 80},
      {0, 5},  // no step below level 2
      {-3, 5},
      {30, 2684354560LL},  // 5 x 2^29: past the 32-bit range
      {31, 5368709120LL},
      {50, 2814749767106560LL},
      {61, 5764607523034234880LL},  // 5 x 2^60, the last one that fits
      {62, kMax},                   // saturates instead of wrapping negative
      {2000000000, kMax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // The other line sits one level lower: each line reads its own level.
    UpgradeController& screen = Open(c.level, c.level - 1);
    EXPECT_EQ(screen.SSUpgradePrice, c.price);
    EXPECT_EQ(screen.SSUpgradePriceTxt->text, std::to_string(c.price));
    EXPECT_EQ(screen.SS_LevelTxt->text, "LEVEL: " + std::to_string(c.level));
    EXPECT_EQ(screen.BP_LevelTxt->text, "LEVEL: " + std::to_string(c.level - 1));
    GoTo(kMainSceneName);
  }
}

TEST_F(UpgradeScreenTest, AMissingLevelReadsOneAndPricesFive) {
  GamePrefs::Get().DeleteKey(DataController::SS_Level_PPK);
  GamePrefs::Get().DeleteKey(DataController::BP_Level_PPK);
  GoTo(kUpgradeSceneName);
  EXPECT_EQ(Screen().SSUpgradePriceTxt->text, "5");
  EXPECT_EQ(Screen().BPUpgradePriceTxt->text, "5");
  EXPECT_EQ(Screen().SS_LevelTxt->text, "LEVEL: 1");
}

TEST_F(UpgradeScreenTest, AButtonIsLiveOnlyWhileTheBalanceExceedsItsPrice) {
  struct Case {
    int coins;
    bool ss, bp;  // SS at level 4 costs 40, BP at level 2 costs 10
  };
  const Case cases[] = {{0, false, false}, {10, false, false}, {11, false, true}, {40, false, true}, {41, true, true}};
  UpgradeController& screen = Open(4, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    SetCoins(c.coins);
    Step(1);
    EXPECT_EQ(screen.coinTxt->text, std::to_string(c.coins));
    EXPECT_EQ(screen.SS_UpgradeBtn->interactable, c.ss);
    EXPECT_EQ(screen.BP_UpgradeBtn->interactable, c.bp);
  }
}

TEST_F(UpgradeScreenTest, ATapBuysOneLevelAtTheShownPriceAndDoublesIt) {
  UpgradeController& screen = Open(1, 1);
  SetCoins(100);
  Step(1);
  audio->Clear();
  Tap("SSUpgradeButton");
  EXPECT_EQ(DataController::Get_SS_Level(), 2);
  EXPECT_EQ(screen.SS_LevelTxt->text, "LEVEL: 2");
  EXPECT_EQ(screen.SSUpgradePriceTxt->text, "10");
  EXPECT_EQ(screen.coinTxt->text, "95");
  EXPECT_EQ(Cues(), std::vector<std::string>{"Unlock"});
  EXPECT_EQ(DataController::Get_BP_Level(), 1) << "the other line is untouched";
  EXPECT_EQ(screen.BPUpgradePriceTxt->text, "5");

  Tap("BPUpgradeButton");
  Tap("BPUpgradeButton");
  EXPECT_EQ(DataController::Get_BP_Level(), 3);
  EXPECT_EQ(screen.BPUpgradePriceTxt->text, "20");
  EXPECT_EQ(Coins(), 80);
}

TEST_F(UpgradeScreenTest, AMidLevelPurchaseChargesExactlyThePriceShown) {
  UpgradeController& screen = Open(20, 1);
  ASSERT_EQ(screen.SSUpgradePriceTxt->text, "2621440");
  SetCoins(3000000);
  Step(1);
  Tap("SSUpgradeButton");
  EXPECT_EQ(Coins(), 3000000 - 2621440);
  EXPECT_EQ(screen.SSUpgradePriceTxt->text, "5242880");
  EXPECT_EQ(DataController::Get_SS_Level(), 21);
}

TEST_F(UpgradeScreenTest, TheButtonsAreTheOnlyGuardAndLevelFiftyStopsEverything) {
  UpgradeController& screen = Open(49, 50);
  SetCoins(1000);
  Step(1);
  ASSERT_FALSE(screen.SS_UpgradeBtn->interactable);
  const std::int64_t price = screen.SSUpgradePrice;
  audio->Clear();
  // Past the guard: the wallet stops at 0 and the level is granted all the same.
  screen.Upgrade_SS();
  EXPECT_EQ(DataController::Get_SS_Level(), 50);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(screen.SSUpgradePrice, price * 2);
  EXPECT_EQ(Cues(), std::vector<std::string>{"Unlock"});

  // At 50 a press does nothing at all: no sound, no charge, no price change.
  SetCoins(1000);
  audio->Clear();
  screen.Upgrade_SS();
  screen.Upgrade_BP();
  EXPECT_EQ(DataController::Get_SS_Level(), 50);
  EXPECT_EQ(DataController::Get_BP_Level(), 50);
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(screen.SSUpgradePrice, price * 2);
  EXPECT_TRUE(Cues().empty());
}

TEST_F(UpgradeScreenTest, PricesComeBackFromTheStoredLevelsOnReEntry) {
  Open(1, 1);
  SetCoins(100);
  Step(1);
  Tap("SSUpgradeButton");
  Tap("SSUpgradeButton");
  GoTo(kMainSceneName);
  GoTo(kUpgradeSceneName);
  EXPECT_EQ(Screen().SSUpgradePriceTxt->text, "20");
  EXPECT_EQ(Screen().SS_LevelTxt->text, "LEVEL: 3");
}

TEST_F(UpgradeScreenTest, BackClicksAndReturnsToTheMainSceneWithinTheSameFrame) {
  Open(1, 1);
  ServiceRegistry* registry = ServiceRegistry::Instance;
  world->time.SetTargetFrameRate(30);
  PressAt(CentreOf("BackButton").x, CentreOf("BackButton").y);
  Step(1);
  audio->Clear();
  Release();
  Step(1);  // the click, and the load at the end of this frame
  EXPECT_EQ(world->ActiveSceneName(), kMainSceneName);
  EXPECT_EQ(world->ActiveScene().BuildIndex(), 0);
  EXPECT_EQ(Cues(), std::vector<std::string>{"Button"});
  EXPECT_EQ(ServiceRegistry::Instance, registry) << "the services crossed both loads";
  EXPECT_EQ(world->FindAll<ServiceRegistry>().size(), 1u);
}

TEST_F(UpgradeScreenTest, TheScreenAsksForSixtyFramesPerSecond) {
  world->time.SetTargetFrameRate(30);
  GoTo(kUpgradeSceneName);
  EXPECT_EQ(world->time.TargetFrameRate(), 60);
}

// The upgrade scene as the first one of a run: it must bring its own services.
using UpgradeColdStartTest = ScreensFixture;

TEST_F(UpgradeColdStartTest, AnUpgradeSceneLoadedFirstWorksAndLeadsToTheMainScene) {
  Boot(kUpgradeSceneName);
  ASSERT_NE(ServiceRegistry::Instance, nullptr);
  UpgradeController* screen = world->FindFirst<UpgradeController>();
  ASSERT_NE(screen, nullptr);
  SetCoins(7);
  Step(1);
  EXPECT_EQ(screen->coinTxt->text, "7");
  EXPECT_EQ(screen->SSUpgradePriceTxt->text, "5");
  ServiceRegistry* registry = ServiceRegistry::Instance;
  Tap("BackButton");
  EXPECT_EQ(world->ActiveSceneName(), kMainSceneName);
  Step(1);
  EXPECT_EQ(ServiceRegistry::Instance, registry);
  EXPECT_EQ(world->FindAll<ServiceRegistry>().size(), 1u) << "the main scene's copy removed itself";
  EXPECT_EQ(Coins(), 7);
}

}  // namespace
}  // namespace nf::testing
