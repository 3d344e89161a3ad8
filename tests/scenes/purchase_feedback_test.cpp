// A purchase on the shop and the upgrade screen is heard and seen to land: the
// unlock sound, the bought button's flash and its rising caption, gone again
// within a moment; a press that buys nothing shows nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "progression/data_controller.hpp"
#include "progression/upgrade_controller.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/purchase_flash.hpp"
#include "scenes/screens_fixture.hpp"
#include "scenes/upgrade_scene.hpp"
#include "ui/ui_manager.hpp"

namespace nf::testing {
namespace {

class PurchaseFeedbackTest : public ScreensFixture {
 protected:
  SceneObject* Shown(std::string_view name) { return world->Ui().FindByName(name); }
  int Unlocks() { return static_cast<int>(std::count(Cues().begin(), Cues().end(), "Unlock")); }

  // The flash on a button runs for its length and then hides its parts.
  void ExpectFlashOn(const char* button, const std::string& caption) {
    SCOPED_TRACE(button);
    SceneObject* glow = Shown("PurchaseGlow");
    ASSERT_NE(glow, nullptr) << "no flash after the purchase";
    EXPECT_EQ(glow->Parent(), &Ui(button));
    EXPECT_EQ(Text("PurchaseCaption"), caption);
    Step(static_cast<int>(PurchaseFlash::kSeconds * 60) + 2);
    EXPECT_EQ(Shown("PurchaseGlow"), nullptr);
    EXPECT_EQ(Shown("PurchaseCaption"), nullptr);
  }
};

TEST_F(PurchaseFeedbackTest, AShopPurchasePlaysTheUnlockSoundAndFlashesItsButton) {
  const struct {
    const char* button;
    const char* caption;
  } rows[] = {{"BuyMISSILE", "+1 MISSILE"}, {"BuyBOMB", "+1 BOMB"}, {"BuyLASER", "+1 LASER"}};
  Boot(kMainSceneName);
  UIManager::Instance->iteamShop->SetActive(true);
  Step(1);
  for (const auto& row : rows) {
    SetCoins(100);
    Step(1);
    EXPECT_EQ(Shown("PurchaseGlow"), nullptr);
    audio->Clear();
    Tap(row.button);
    EXPECT_EQ(Unlocks(), 1);
    ExpectFlashOn(row.button, row.caption);
  }
}

TEST_F(PurchaseFeedbackTest, AnUpgradeFlashesItsButtonAndAPressPastTheLastLevelDoesNot) {
  Boot(kUpgradeSceneName);
  SetCoins(1000);
  Step(1);
  Tap("SSUpgradeButton");
  EXPECT_EQ(DataController::Get_SS_Level(), 2);
  ExpectFlashOn("SSUpgradeButton", "LEVEL UP!");

  GamePrefs::Get().SetInt(DataController::SS_Level_PPK, UpgradeController::kMaxLevel);
  GoTo(kUpgradeSceneName);
  SetCoins(1000);
  Step(1);
  audio->Clear();
  Tap("SSUpgradeButton");
  EXPECT_EQ(Unlocks(), 0);
  EXPECT_EQ(Shown("PurchaseGlow"), nullptr) << "nothing was bought";
}

}  // namespace
}  // namespace nf::testing
