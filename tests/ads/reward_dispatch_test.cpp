// The payout of a rewarded video in the real main scene: what each game state
// pays for a finished and an unfinished video, one frame after the report;
// the revive path from the lost ball to the continued game; the coin reward.
#include <vector>

#include "ads_fixture.hpp"
#include "field/field_fixture.hpp"
#include "scenes/main_ui.hpp"
#include "ui/coin_reward_panel.hpp"
#include "ui/ui_manager.hpp"

namespace nf {
namespace {

struct Stock {
  int coins = 0;
  int missiles = 0;
  int bombs = 0;
  int lasers = 0;
  bool operator==(const Stock&) const = default;
};

class Dispatch : public testing::AdsTouch<testing::FieldFixture> {
 protected:
  AdManager* ads = nullptr;

  void SetUp() override {
    FieldFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(ServiceRegistry::Instance->HasAds()) << "the main scene must add its AdManager under the registry";
    ads = &ServiceRegistry::Instance->Ads();
  }

  static Stock Now() {
    const ItemsManager& items = *ItemsManager::Instance;
    return {ServiceRegistry::Instance->Coins().Balance(), items.Missiles(), items.Bombs(), items.Lasers()};
  }

  // A ball already below the game-over line: it ends the game in two frames.
  void LoseABall() {
    SpawnBall({0, limitBottom - 3}, 3);
    Step(2);
  }
};

TEST_F(Dispatch, EachStatePaysItsRewardOneFrameAfterTheReportAndNeverInsideIt) {
  const struct {
    const char* name;
    GameState state;
    bool finished;
    GameState after;
    Stock gain;
    bool revived;
    int gameOverCues;
  } cases[] = {
      {"revive, watched", GameState::Revive, true, GameState::Playing, {}, true, 0},
      {"revive, closed early", GameState::Revive, false, GameState::GameOver, {}, false, 1},
      {"laser", GameState::Laser, true, GameState::Laser, {0, 0, 0, 1}, false, 0},
      {"bomb", GameState::Bomb, true, GameState::Bomb, {0, 0, 1, 0}, false, 0},
      {"missile", GameState::Missile, true, GameState::Missile, {0, 1, 0, 0}, false, 0},
      {"laser, closed early", GameState::Laser, false, GameState::Laser, {}, false, 0},
      {"missile, closed early", GameState::Missile, false, GameState::Missile, {}, false, 0},
      {"coins, closed early", GameState::Coin, false, GameState::Coin, {}, false, 0},
      {"playing", GameState::Playing, true, GameState::Playing, {}, false, 0},
      {"prepare", GameState::Prepare, true, GameState::Prepare, {}, false, 0},
      {"game over", GameState::GameOver, true, GameState::GameOver, {}, false, 0},
      {"game over, closed early", GameState::GameOver, false, GameState::GameOver, {}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    game->PrepareGame();  // a fresh game: not revived yet
    game->SetGameState(c.state);
    const Stock before = Now();
    audio->Clear();

    ads->OnRewardedVideoClosed(c.finished);
    EXPECT_TRUE(ads->IsCalledback());
    EXPECT_EQ(game->GameState(), c.state) << "the report itself changes nothing";
    EXPECT_EQ(Now(), before);

    Step(1);
    EXPECT_FALSE(ads->IsCalledback()) << "acted on once";
    EXPECT_EQ(game->GameState(), c.after);
    EXPECT_EQ(game->IsRevive(), c.revived);
    const Stock after = Now();
    EXPECT_EQ(after.missiles - before.missiles, c.gain.missiles);
    EXPECT_EQ(after.bombs - before.bombs, c.gain.bombs);
    EXPECT_EQ(after.lasers - before.lasers, c.gain.lasers);
    EXPECT_EQ(CueCount(SoundCue::GameOver), c.gameOverCues);

    StepSeconds(1);  // a coin reward would have started paying by now
    EXPECT_EQ(Now().coins, before.coins);
  }
}

TEST_F(Dispatch, OnlyTheLastOfTwoReportsInOneFrameCounts) {
  const struct {
    bool first, second;
    GameState after;
  } cases[] = {{true, false, GameState::GameOver}, {false, true, GameState::Playing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second ? "closed, then watched" : "watched, then closed");
    game->PrepareGame();
    game->SetGameState(GameState::Revive);
    ads->OnRewardedVideoClosed(c.first);
    ads->OnRewardedVideoClosed(c.second);
    Step(1);
    EXPECT_EQ(game->GameState(), c.after);
    Step(1);
    EXPECT_EQ(game->GameState(), c.after) << "the overwritten report is not acted on later";
  }
}

TEST_F(Dispatch, AWatchedVideoContinuesTheGameAndTheNextLostBallEndsIt) {
  SetFill(1);
  LoseABall();
  ASSERT_EQ(game->GameState(), GameState::Revive) << "a video is ready, so the lost ball offers a revive";

  Tap(ui_names::kRevive);
  Step(1);  // the video's short delay
  ASSERT_TRUE(Showing("RewardedVideoAd"));
  StepSeconds(4.8f);
  EXPECT_TRUE(Showing("RewardedVideoAd"));
  EXPECT_EQ(game->GameState(), GameState::Revive) << "the offer waits for the video, not the countdown";

  StepSeconds(0.3f);
  EXPECT_FALSE(Showing("RewardedVideoAd"));
  EXPECT_EQ(game->GameState(), GameState::Playing);
  EXPECT_TRUE(game->IsRevive());

  audio->Clear();
  LoseABall();
  EXPECT_EQ(game->GameState(), GameState::GameOver) << "one revive per game";
  EXPECT_EQ(CueCount(SoundCue::GameOver), 1);
}

TEST_F(Dispatch, ClosingTheRevivalVideoEarlyEndsTheGame) {
  SetFill(1);
  LoseABall();
  ASSERT_EQ(game->GameState(), GameState::Revive);
  Tap(ui_names::kRevive);
  StepSeconds(1);
  audio->Clear();
  Tap("AdCloseButton");
  EXPECT_FALSE(Showing("RewardedVideoAd"));
  EXPECT_EQ(game->GameState(), GameState::GameOver);
  EXPECT_FALSE(game->IsRevive());
  EXPECT_EQ(CueCount(SoundCue::GameOver), 1);
}

TEST_F(Dispatch, AVideoThatCannotStartReportsUnfinishedAtOnceSoTheRevivalEnds) {
  // The offer was made while a video was ready; by the press none is left.
  game->SetGameState(GameState::Revive);
  SetFill(0);
  ads->ShowRewardedVideoAd();
  EXPECT_TRUE(ads->IsCalledback()) << "reported inside the call";
  EXPECT_FALSE(ads->IsRewarded());
  EXPECT_EQ(game->GameState(), GameState::Revive);
  Step(1);
  EXPECT_EQ(game->GameState(), GameState::GameOver);
  EXPECT_FALSE(Showing("RewardedVideoAd"));

  // The same through the revive button.
  game->PrepareGame();
  game->SetGameState(GameState::Playing);
  game->SetGameState(GameState::Revive);
  Tap(ui_names::kRevive);
  EXPECT_EQ(game->GameState(), GameState::GameOver) << "in the frame of the press, not after the countdown";
}

TEST_F(Dispatch, AWatchedCoinVideoPaysAMultipleOfFiveFromFortyToSeventyFive) {
  ASSERT_NE(UIManager::Instance, nullptr) << "the coin reward plays through the screen controller";
  // The integer draw from 40 (inclusive) to 80 (exclusive), scripted.
  const struct {
    double draw;
    int paid;
  } cases[] = {{40, 40}, {44, 40}, {45, 45}, {62, 60}, {79.99, 75}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.draw);
    game->SetGameState(GameState::Coin);
    const int before = Now().coins;
    ads->OnRewardedVideoClosed(true);
    world->random.Script({c.draw});
    Step(1);
    EXPECT_EQ(world->random.ScriptedLeft(), 0u) << "the payout made the draw";
    EXPECT_EQ(game->GameState(), GameState::Coin) << "the reward leaves the state alone";
    StepSeconds(ads->rewardDelay + c.paid * CoinRewardPanel::kCoinInterval + 1);
    EXPECT_EQ(Now().coins - before, c.paid);
  }
}

TEST_F(Dispatch, TheWatchAdButtonsPayTheirWeaponThroughTheCard) {
  SetFill(1);
  game->GameOver();
  StepSeconds(1);  // the game-over screen is up
  const struct {
    const char* button;
    Stock gain;
  } cases[] = {
      {ui_names::kWatchAdForLaser, {0, 0, 0, 1}},
      {ui_names::kWatchAdForBomb, {0, 0, 1, 0}},
      {ui_names::kWatchAdForMissile, {0, 1, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // The game-over screen asked once when it came up; ask again as a new offer would.
    ASSERT_TRUE(ads->IsRewardedVideoAdReady());
    const Stock before = Now();
    Tap(c.button);
    Step(1);
    ASSERT_TRUE(Showing("RewardedVideoAd"));
    StepSeconds(NetworkA().settings.rewardedVideoLength + 0.2f);
    EXPECT_FALSE(Showing("RewardedVideoAd"));
    const Stock after = Now();
    EXPECT_EQ(after.missiles - before.missiles, c.gain.missiles);
    EXPECT_EQ(after.bombs - before.bombs, c.gain.bombs);
    EXPECT_EQ(after.lasers - before.lasers, c.gain.lasers);
  }
}

// UPGRADE tapped, then a free video before the scene moves: the video ends
// on the upgrade screen, where no game state names the reward any more. It
// is paid all the same, at once, into the stored stock or coins.
TEST_F(Dispatch, AVideoWatchedToItsEndPaysAfterTheSceneChanged) {
  const struct {
    const char* button;
    Stock gain;
    bool coins;
  } cases[] = {
      // The coin offer is on the game-over screen, the weapon offers on the start screen too.
      {ui_names::kWatchAdForCoins, {}, true},
      {ui_names::kWatchAdForLaser, {0, 0, 0, 1}, false},
      {ui_names::kWatchAdForBomb, {0, 0, 1, 0}, false},
      {ui_names::kWatchAdForMissile, {0, 1, 0, 0}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    ReloadMain();
    Step(1);  // the new scene's start-up
    SetFill(1);
    if (c.coins) {
      GameManager::Instance->GameOver();
      StepSeconds(1);  // the game-over screen, with the free-coins offer, is up
    }
    ASSERT_TRUE(ads->IsRewardedVideoAdReady());
    const Stock before = Now();
    ASSERT_TRUE(Showing(c.button));
    Tap(ui_names::kUpgrade);
    Tap(c.button);
    StepSeconds(NetworkA().settings.rewardedVideoLength + 0.5f);
    ASSERT_EQ(world->ActiveSceneName(), "Upgrade");
    EXPECT_FALSE(Showing("RewardedVideoAd"));
    const Stock after = Now();
    EXPECT_EQ(after.missiles - before.missiles, c.gain.missiles);
    EXPECT_EQ(after.bombs - before.bombs, c.gain.bombs);
    EXPECT_EQ(after.lasers - before.lasers, c.gain.lasers);
    if (c.coins) {
      const int paid = after.coins - before.coins;
      EXPECT_TRUE(paid >= 40 && paid < 80 && paid % 5 == 0) << paid;
    } else {
      EXPECT_EQ(after.coins, before.coins);
    }
  }
}

// A revive video that ends after its game's scene is gone continues nothing:
// the new scene's game stays where it is.
TEST_F(Dispatch, ARevivalVideoEndingInANewSceneDoesNotStartItsGame) {
  SetFill(1);
  LoseABall();
  ASSERT_EQ(game->GameState(), GameState::Revive);
  ads->ShowRewardedVideoAd();
  world->LoadScene(FirstSceneName());
  StepSeconds(NetworkA().settings.rewardedVideoLength + 0.5f);
  ASSERT_NE(GameManager::Instance, nullptr);
  EXPECT_EQ(GameManager::Instance->GameState(), GameState::Prepare);
  EXPECT_FALSE(GameManager::Instance->IsRevive());
}

}  // namespace
}  // namespace nf
