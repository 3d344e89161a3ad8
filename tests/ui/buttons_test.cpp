// The buttons of the main scene, tapped as a player taps them: play, restart,
// the weapon launches from the ship, the settings panel's close button, the
// watch-a-video rewards, the daily reward, the panels, the services and the
// scene moves; and where the coin icon lies in the world.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "field/boost_up_controller.hpp"
#include "leaderboard/leaderboard_panel.hpp"
#include "platform/camera.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_text.hpp"
#include "ui/ui_fixture.hpp"

namespace nf::testing {
namespace {

using ButtonsTest = UiFixture;

TEST_F(ButtonsTest, PlayHidesTheMenuShowsTheHudAndStartsTheGame) {
  Tap("PlayButton");
  EXPECT_EQ(Game().GameState(), GameState::Playing);
  EXPECT_FALSE(Ui().playBtn->ActiveSelf());
  EXPECT_FALSE(Shown(Ui().gameOverUI));
  EXPECT_TRUE(Shown(Ui().gameplayUI));
}

// The flag is read straight after the tap because it has to outlive the scene: it is static, set
// at the press, and the reloaded scene starts playing because of it. The reload itself gets 20
// frames.
TEST_F(ButtonsTest, RestartSetsTheFlagAtThePressAndReloadsIntoPlay) {
  ReachGameOverScreen();
  Tap("RestartButton");
  EXPECT_TRUE(GameManager::isRestart);
  Step(20);
  EXPECT_EQ(world->ActiveSceneName(), FirstSceneName());
  EXPECT_EQ(Game().GameState(), GameState::Playing) << "the reloaded scene plays at once";
  EXPECT_TRUE(Shown(Ui().gameplayUI));
  EXPECT_FALSE(Shown(Ui().gameOverUI));
}

// Pointers to members let one loop body drive three weapons. `weapon` points to a member that is
// itself a pointer, so applying it to the game gives a BoostUpController* that still has to be
// dereferenced.
struct WeaponCase {
  const char* button;
  BoostUpController* GameManager::*weapon;
  int (ItemsManager::*stock)() const;
  void (ItemsManager::*add)(int);
};

TEST_F(ButtonsTest, AWeaponButtonLaunchesItsWeaponFromTheShipOnlyWithStock) {
  const WeaponCase cases[] = {
      {"MissileButton", &GameManager::missileControl, &ItemsManager::Missiles, &ItemsManager::AddMissile},
      {"BombButton", &GameManager::bombControl, &ItemsManager::Bombs, &ItemsManager::AddBomb},
      {"LaserButton", &GameManager::laserControl, &ItemsManager::Lasers, &ItemsManager::AddLaser},
  };
  for (const WeaponCase& c : cases) {
    SCOPED_TRACE(c.button);
    // Each weapon starts in a fresh scene, and the stock, the ship and the weapon are looked up
    // only after the reload, so no reference is held across it.
    ReloadMain();
    Step(1);
    ItemsManager& items = *ItemsManager::Instance;
    StartPlaying();
    // Off centre on purpose: a weapon launched from the middle of the field instead of the ship
    // would fail the x comparison below.
    PlayerController::Instance->GetTransform().SetPosition({1.5f, -5.0f, 0});
    BoostUpController& weapon = *(Game().*c.weapon);

    (items.*c.add)(-(items.*c.stock)());
    // The stock is zero here. Adding the negative of what is held, for example -3 to 3, empties it
    // whatever the scene started with.
    Tap(c.button);
    EXPECT_FALSE(weapon.Object().ActiveSelf()) << "launched with an empty stock";

    (items.*c.add)(2);
    Tap(c.button);
    ASSERT_TRUE(weapon.Object().ActiveSelf());
    EXPECT_FLOAT_EQ(weapon.GetTransform().Position().x, PlayerController::Instance->GetTransform().Position().x);
    // Only a lower bound, as the weapon may already have moved up from the ship by the time the
    // tap is over.
    EXPECT_GE(weapon.GetTransform().Position().y, -5.0f);
    // Two were added to an empty stock and one launch took one, so the refused tap before cost
    // nothing.
    EXPECT_EQ((items.*c.stock)(), 1);
  }
}

TEST_F(ButtonsTest, TheWeaponButtonsAreTaggedForDragging) {
  StartPlaying();
  // The game is started first because these buttons belong to the HUD, which shows in play.
  for (const char* name : {"MissileButton", "BombButton", "LaserButton"}) {
    SceneObject* button = world->Ui().FindByName(name);
    ASSERT_NE(button, nullptr) << name;
    EXPECT_EQ(button->Tag(), "UIDrag");
  }
}

struct SettingsCase {
  const char* what;
  int closeAfterFrames;  // from the opening press; -1: never closed
  bool closeButtonAtEnd;
};

// Each wait sets the button when it ends, so the later end wins. At 60 frames a second the opening
// wait ends at frame 21 and the closing wait 18 frames after the close. Closed at frame 10, it
// ends at 28 and the button stays hidden; closed at frame 2, it ends at 20, one frame before the
// opening wait shows the button again.
TEST_F(ButtonsTest, TheCloseButtonOfTheSettingsFollowsWhicheverWaitEndsLast) {
  // Open waits 0.35 s, close 0.3 s.
  const SettingsCase cases[] = {
      {"opened", -1, true},
      {"closed after it opened", 40, false},
      {"closed before the opening ended, closing wait ends later", 10, false},
      {"closed at once, the opening wait ends later", 2, true},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.what);
    ReloadMain();
    Step(1);
    // The handlers are called directly, since a tap spends frames of its own and would shift the
    // counts by more than the one-frame margin of the last case.
    Ui().SettingBtn();
    if (c.closeAfterFrames < 0) {
      Step(20);
      EXPECT_FALSE(Ui().closeSettingUIButton->ActiveSelf()) << "in reach while the panel moves";
      Step(1);
    } else {
      Step(c.closeAfterFrames);
      Ui().CloseSettingUIBtn();
      // A full second, longer than either wait, so both have ended before the check.
      Step(60);
    }
    EXPECT_EQ(Ui().closeSettingUIButton->ActiveSelf(), c.closeButtonAtEnd);
  }
}

TEST_F(ButtonsTest, TheSettingsPanelSlidesInAndItsButtonsWork) {
  Tap("SettingsButton");
  Step(30);
  EXPECT_EQ(world->Ui().FindByName("SettingsButton"), nullptr) << "the services bar slid out";
  Tap("RateButton");
  ASSERT_EQ(openedUrls.size(), 1u);
  EXPECT_EQ(openedUrls[0], ServiceRegistry::Instance->Share().settings.AppUrl);
  Tap("SoundOnButton");
  EXPECT_TRUE(ServiceRegistry::Instance->Sound().Muted());
  // The sound buttons swap at the next refresh, not at the switch, so the off button can be tapped
  // only after a frame.
  Step(1);
  Tap("SoundOffButton");
  EXPECT_FALSE(ServiceRegistry::Instance->Sound().Muted());
  Tap("CloseSettingsButton");
  Step(30);
  EXPECT_EQ(world->Ui().FindByName("RateButton"), nullptr) << "the panel slid out";
  EXPECT_NE(world->Ui().FindByName("SettingsButton"), nullptr);
}

// `state` is the game state expected at the tap, which tells which reward the video will pay. A
// null `stock` also selects the coin checks below.
struct VideoCase {
  const char* button;
  GameState state;
  int (ItemsManager::*stock)() const;  // null: coins
};

TEST_F(ButtonsTest, AWatchAVideoButtonNamesItsRewardBeforeTheVideoAndTheWatchedVideoPays) {
  const VideoCase cases[] = {
      {"WatchAdForCoinsButton", GameState::Coin, nullptr},
      {"WatchAdForMissileButton", GameState::Missile, &ItemsManager::Missiles},
      {"WatchAdForBombButton", GameState::Bomb, &ItemsManager::Bombs},
      {"WatchAdForLaserButton", GameState::Laser, &ItemsManager::Lasers},
  };
  for (const VideoCase& c : cases) {
    SCOPED_TRACE(c.button);
    // A new app run each: every third lost game brings an interstitial,
    // which would cover the screen.
    RestartApp();
    SetAdFill(1);
    ReachGameOverScreen();
    const int coins = Balance();
    const int stock = c.stock ? (ItemsManager::Instance->*c.stock)() : 0;
    Tap(c.button);
    EXPECT_EQ(Game().GameState(), c.state);
    // Expected hidden for coins, where `stock` is null, and shown for the three weapons.
    EXPECT_EQ(Shown(Ui().watchAdForCoinsBtn), c.stock != nullptr) << "only the coins button hides itself";
    EXPECT_TRUE(Shown(Ui().restartBtn)) << "the game-over screen stays up";
    Step(6 * 60 + 30);  // the video, then the reward's delay
    if (c.stock) {
      EXPECT_EQ((ItemsManager::Instance->*c.stock)(), stock + 1);
    } else {
      EXPECT_TRUE(Shown(&RewardPanel())) << "the coin reward plays";
      // Hiding the panel pays the coins not yet counted at once, so the balance below holds the
      // whole reward without waiting for the show.
      RewardPanel().Object().SetActive(false);
      const int paid = Balance() - coins;
      EXPECT_EQ(paid % 5, 0);
      EXPECT_GE(paid, 40);
      // With the multiple of five, this leaves 40, 45 and so on up to 75.
      EXPECT_LT(paid, 80);
    }
  }
}

struct DailyRewardCase {
  int minReward;
  int maxReward;
  std::set<int> allowed;
};

// The ranges cover the rounding: 12 to 14 can only pay 10, 0 to 4 pays nothing, and 50 to 100 must
// be able to pay both of its ends.
TEST_F(ButtonsTest, TheDailyRewardPaysItsDrawRoundedDownToAMultipleOfFive) {
  const DailyRewardCase cases[] = {
      {12, 14, {10}},
      {0, 4, {0}},
      {50, 100, {50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100}},
  };
  DailyRewardClock& clock = ServiceRegistry::Instance->DailyReward();
  for (const DailyRewardCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.minReward) + ".." + std::to_string(c.maxReward));
    clock.settings.MinReward = c.minReward;
    clock.settings.MaxReward = c.maxReward;
    std::set<int> seen;
    for (int claim = 0; claim < 60; ++claim) {
      const int before = Balance();
      // Called directly because the button is disabled after a claim, while this loop needs 60
      // draws.
      Ui().DailyRewardBtn();
      Step(29);
      ASSERT_FALSE(Shown(&RewardPanel())) << "the reward waits half a second";
      Step(1);
      ASSERT_TRUE(Shown(&RewardPanel())) << "shown even for nothing to pay";
      RewardPanel().Object().SetActive(false);  // pays what is left at once
      seen.insert(Balance() - before);
    }
    for (int paid : seen) EXPECT_EQ(c.allowed.count(paid), 1u) << "paid " << paid;
    if (c.allowed.size() > 1) {
      // Eleven payments are possible in the wide range, so 60 draws giving fewer than five
      // different ones would point to a stuck draw. The one-value ranges are left out.
      EXPECT_GE(seen.size(), 5u) << "the draw hardly varies";
    }
  }
}

TEST_F(ButtonsTest, TheDailyRewardButtonClaimsOncePerPeriod) {
  ReachGameOverScreen();
  DailyRewardClock& clock = ServiceRegistry::Instance->DailyReward();
  ASSERT_TRUE(clock.IsRewardDue()) << "a new player's reward is due";
  const int before = Balance();
  Tap("DailyRewardButton");
  EXPECT_FALSE(clock.IsRewardDue());
  EXPECT_FALSE(Ui().dailyRewardBtn->interactable) << "disabled from the next refresh on";
  // Long enough for the whole show: a reward of 100 coins would take 0.5 s of delay, 7 s of coins
  // and 3 s of sunburst, 10.5 s of these 12.
  Step(60 * 12);
  const int paid = Balance() - before;
  // This bound counts on a default MinReward that is a multiple of five; with 12, a draw of 12
  // would pay 10.
  EXPECT_GE(paid, clock.settings.MinReward);
  EXPECT_LE(paid, clock.settings.MaxReward);
  Tap("DailyRewardButton");
  Step(60 * 12);
  EXPECT_EQ(Balance() - before, paid) << "a second tap in the same period paid again";
}

TEST_F(ButtonsTest, ARestartDuringTheRewardsDelayStillPaysIt) {
  ReachGameOverScreen();
  const int before = Balance();
  Ui().StartReward(0.5f, 25);
  // A third of the 30-frame delay, so the reload comes before the panel has paid anything.
  Step(10);
  ReloadMain();
  Step(60);
  // Counted coin by coin, 25 coins would need 24 x 0.07 = 1.68 s, more than the second stepped
  // here, so the reward must have been paid in one go.
  EXPECT_EQ(Balance() - before, 25);
}

TEST_F(ButtonsTest, ShopAndLeaderboardOpenAndTheShopCloses) {
  Tap("ShopButton");
  EXPECT_TRUE(Shown(Ui().iteamShop));
  Tap("ShopCloseButton");
  EXPECT_FALSE(Shown(Ui().iteamShop));
  Tap("LeaderboardButton");
  EXPECT_TRUE(Shown(&Ui().leaderboardPanel->Object()));
  // The next scene start hides it again.
  ReloadMain();
  Step(1);
  EXPECT_FALSE(Shown(&Ui().leaderboardPanel->Object()));
}

TEST_F(ButtonsTest, ShareHandsTheScreenshotToThePlatform) {
  ReachGameOverScreen();
  Tap("ShareButton");
  EXPECT_EQ(shares, 1);
}

TEST_F(ButtonsTest, UpgradeAndCharacterLoadTheirScenesHalfASecondLater) {
  for (const char* scene : {"Upgrade", "Character"}) {
    SCOPED_TRACE(scene);
    RestartApp();
    Ui().openUrl = [](const std::string&) { return true; };
    Tap(std::string(scene) + "Button");  // clicks in the second frame
    Step(29);
    EXPECT_EQ(world->ActiveSceneName(), FirstSceneName());
    Step(1);
    EXPECT_EQ(world->ActiveSceneName(), scene);
    // A set flag would make the main scene start a game by itself when it next loads.
    EXPECT_FALSE(GameManager::isRestart);
  }
}

TEST_F(ButtonsTest, TheCoinIconsWorldPointFollowsTheIconOnScreen) {
  // Four sizes in three shapes: the first two share 9:16 at different resolutions, the others are
  // a taller and a nearly square screen.
  const std::pair<int, int> screens[] = {{540, 960}, {1080, 1920}, {720, 1600}, {900, 1000}};
  for (const auto& [w, h] : screens) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    world->screen = {w, h};
    const Vec2 icon = Ui().coinImgTrans->ScreenPosition();
    // A round trip: the world point is projected back through the camera and compared with the
    // icon's pixels divided by the screen size, both running from 0 to 1.
    const Vec3 viewport = world->MainCamera()->WorldToViewportPoint(Ui().GetCoinImgWorldPos());
    EXPECT_NEAR(viewport.x, icon.x / static_cast<float>(w), 1e-4f);
    EXPECT_NEAR(viewport.y, icon.y / static_cast<float>(h), 1e-4f);
    // Top right, where the counter sits.
    EXPECT_GT(viewport.x, 0.6f);
    EXPECT_GT(viewport.y, 0.9f);
    // Collected coins fly there.
    ASSERT_TRUE(ItemController::coinTargetWorldPos);
    EXPECT_EQ(ItemController::coinTargetWorldPos(), Ui().GetCoinImgWorldPos());
  }
}

}  // namespace
}  // namespace nf::testing
