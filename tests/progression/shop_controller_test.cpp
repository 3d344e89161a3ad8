// The weapon shop on its panel: the strict price guard recomputed every
// frame, purchases through the buy buttons, and what the panel shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene.hpp"
#include "platform/ui_system.hpp"
#include "progression/shop_controller.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/main_ui.hpp"
#include "scenes/screens_fixture.hpp"
#include "scenes/shop_panel.hpp"
#include "ui/ui_manager.hpp"

namespace nf::testing {
namespace {

// The shop as the player reaches it: the main scene's shop button opens the
// item shop panel.
class ShopTest : public ScreensFixture {
 protected:
  // Booting the scene comes before the lookups because they go through UIManager::Instance. A
  // failed ASSERT here makes gtest skip the test body, so the tests use panel without checking it
  // for null.
  void SetUp() override {
    ScreensFixture::SetUp();
    Boot(kMainSceneName);
    ASSERT_NE(UIManager::Instance, nullptr);
    panel = UIManager::Instance->iteamShop;
    ASSERT_NE(panel, nullptr);
  }

  // The ASSERT leaves only this helper: the calling test goes on after a failure, with the panel
  // still closed.
  void Open() {
    Tap(ui_names::kShop);
    ASSERT_TRUE(panel->ActiveInHierarchy()) << "the shop button did not open the panel";
  }
  ShopController& Shop() { return *panel->GetComponent<ShopController>(); }
  const ItemsManager& Stock() { return *ItemsManager::Instance; }

  SceneObject* panel = nullptr;
};

TEST_F(ShopTest, ThePanelOpensClosedShowsThePricesOnItsButtonsAndCloses) {
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_EQ(world->Ui().FindByName("BuyMISSILE"), nullptr) << "nothing of a closed panel is live";
  Open();
  EXPECT_EQ(Shop().MissilePrice, 25);
  EXPECT_EQ(Shop().BombPrice, 50);
  EXPECT_EQ(Shop().LazerPrice, 75);
  EXPECT_EQ(Ui("BuyMISSILE").FindChild("Text")->GetComponent<UIText>()->text, "25");
  EXPECT_EQ(Ui("BuyBOMB").FindChild("Text")->GetComponent<UIText>()->text, "50");
  EXPECT_EQ(Ui("BuyLASER").FindChild("Text")->GetComponent<UIText>()->text, "75");
  // The scene helper and the lookup by name must find the same object, as the tap below goes by
  // name.
  EXPECT_EQ(&ShopCloseButton(*panel).Object(), &Ui(kShopCloseButtonName));
  Tap(kShopCloseButtonName);
  EXPECT_FALSE(panel->ActiveSelf());
}

// Takes the centre of each active button outside the panel's own tree and requires the frontmost
// object hit there to belong to the panel.
TEST_F(ShopTest, AnOpenPanelLiesOverEveryOtherButtonOfTheScreen) {
  Open();
  std::vector<UIButton*> buttons;
  world->FindAll(buttons);
  for (UIButton* button : buttons) {
    const SceneObject* top = &button->Object();
    while (top->Parent()) top = top->Parent();
    // Climbing to the root lets one comparison leave out the panel's own buttons and whatever else
    // shares its parent. It matches only while that parent is itself a root.
    if (top == panel->Parent() || !button->Object().ActiveInHierarchy()) continue;
    SCOPED_TRACE(button->Object().Name());
    const ScreenRect r = button->GetComponent<UIRect>()->ScreenRectPx();
    std::vector<SceneObject*> hits;
    world->Ui().RaycastAll({r.x + r.w / 2, r.y + r.h / 2}, hits);
    ASSERT_FALSE(hits.empty());
    bool inPanel = false;
    // The walk starts at the hit object itself, so a hit on the panel's bare background counts as
    // well as one on its children.
    for (const SceneObject* o = hits.front(); o; o = o->Parent()) inPanel = inPanel || o == panel;
    EXPECT_TRUE(inPanel) << "a tap there reaches " << hits.front()->Name() << " instead of the shop";
  }
  // The play button lies under the panel, so this tap must neither start the game nor close the
  // shop.
  Tap(ui_names::kPlay);
  EXPECT_EQ(GameManager::Instance->GameState(), GameState::Prepare);
  EXPECT_TRUE(panel->ActiveSelf());
}

TEST_F(ShopTest, ABuyButtonIsLiveOnlyWhileTheBalanceIsGreaterThanItsPrice) {
  struct Case {
    int coins;
    bool missile, bomb, laser;
  };
  const Case cases[] = {
      {0, false, false, false},  {25, false, false, false}, {26, true, false, false},
      {50, true, false, false},  {51, true, true, false},   {75, true, true, false},
      {76, true, true, true},    {25, false, false, false},  // and back down again
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    SetCoins(c.coins);
    // The buttons follow the balance only when a frame runs. At 51 coins the missile (25) and bomb
    // (50) are live, while the laser (75) is not.
    Step(1);
    EXPECT_EQ(Shop().coinTxt->text, std::to_string(c.coins));
    EXPECT_EQ(Shop().Buy_MissileBtn->interactable, c.missile);
    EXPECT_EQ(Shop().Buy_BombBtn->interactable, c.bomb);
    EXPECT_EQ(Shop().Buy_LazerBtn->interactable, c.laser);
  }
}

TEST_F(ShopTest, EachButtonChargesItsPriceAndAddsOneOfItsWeapon) {
  struct Case {
    const char* button;
    int coinsLeft, missiles, bombs, lasers;
  };
  // From 100 coins and one of each.
  const Case cases[] = {
      {"BuyMISSILE", 75, 2, 1, 1},
      {"BuyBOMB", 50, 1, 2, 1},
      {"BuyLASER", 25, 1, 1, 2},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Coins and stock are reset for each case, so the rows don't add up: the bomb row is 100 - 50
    // = 50, not 75 - 50.
    SetCoins(100);
    for (std::string_view key : {ItemsManager::PPK_MISSILE, ItemsManager::PPK_BOMB, ItemsManager::PPK_LASER}) {
      GamePrefs::Get().SetInt(key, 1);
    }
    // The bomb case ends with 50 coins, which turns the laser button off. Without this frame the
    // next tap would meet a button not yet live again at 100.
    Step(1);
    // Drops the cues heard so far, since the check below compares the whole list and a second
    // sound would fail it.
    audio->Clear();
    Tap(c.button);
    EXPECT_EQ(Coins(), c.coinsLeft);
    EXPECT_EQ(Shop().coinTxt->text, std::to_string(c.coinsLeft));
    EXPECT_EQ(Stock().Missiles(), c.missiles);
    EXPECT_EQ(Stock().Bombs(), c.bombs);
    EXPECT_EQ(Stock().Lasers(), c.lasers);
    EXPECT_EQ(Cues(), std::vector<std::string>{"Unlock"}) << "a purchase is heard to land";
  }
}

TEST_F(ShopTest, BuyingAMissileWithAHundredCoinsLeavesSeventyFiveAndTheButtonLive) {
  Open();
  SetCoins(100);
  Step(1);
  const int before = Stock().Missiles();
  Tap("BuyMISSILE");
  EXPECT_EQ(Coins(), 75);
  EXPECT_EQ(Stock().Missiles(), before + 1);
  EXPECT_EQ(GamePrefs::Get().GetInt(ItemsManager::PPK_MISSILE), before + 1) << "stored at once";
  EXPECT_TRUE(Shop().Buy_MissileBtn->interactable) << "75 is still more than 25";
  EXPECT_EQ(Ui("MissileRow").FindChild("Owned")->GetComponent<UIText>()->text,
            "OWNED: " + std::to_string(before + 1));
}

// The balance equals the price exactly: 25 is not greater than 25, so the button is off.
TEST_F(ShopTest, ATapOnADisabledButtonBuysNothing) {
  Open();
  SetCoins(25);
  Step(1);
  const int before = Stock().Missiles();
  Tap("BuyMISSILE");
  EXPECT_EQ(Coins(), 25);
  EXPECT_EQ(Stock().Missiles(), before);
}

TEST_F(ShopTest, APurchasePastTheGuardEmptiesTheWalletAndStillGrantsTheWeapon) {
  Open();
  SetCoins(10);
  const int before = Stock().Lasers();
  // Calls the purchase directly, as no tap gets through at 10 coins. 10 - 75 would be -65, but the
  // balance stops at 0.
  Shop().BuyLazer();
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(Stock().Lasers(), before + 1);
}

// The rate is lowered to 30 first because it would otherwise already be 60, and the shop's own
// request could not be told apart.
TEST_F(ShopTest, TheShopAsksForSixtyFramesPerSecondWhenItFirstOpens) {
  // The game controller asked at its own start; the shop asks at the shop's.
  world->time.SetTargetFrameRate(30);
  Step(1);
  EXPECT_EQ(world->time.TargetFrameRate(), 30) << "a closed panel's shop has not started";
  Open();
  EXPECT_EQ(world->time.TargetFrameRate(), 60);
}

}  // namespace
}  // namespace nf::testing
