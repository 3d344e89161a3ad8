// The screens the game state drives: what start-up hides with and without a
// restart, the reaction to each state, the game-over screen's half-second
// delay and what it shows, and the revive countdown's end and its stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "leaderboard/leaderboard_panel.hpp"
#include "platform/texture.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_raw_image.hpp"
#include "platform/ui_text.hpp"
#include "ui/ui_fixture.hpp"

namespace nf::testing {
namespace {

using Named = std::vector<std::pair<const char*, SceneObject*>>;

// Start-up's first list: hidden unless the scene comes from a restart.
Named GameOverOnly(UIManager& ui) {
  // Scene objects go in as they are and components through their Object(), so one loop can check
  // both kinds; the name serves only as a label in failure messages.
  return {{"gameplayUI", ui.gameplayUI},
          {"reviveUI", ui.reviveUI},
          {"coin reward panel", &ui.rewardCoinsControl->Object()},
          {"shareImage", &ui.shareImage->Object()},
          {"bestScoreTxt", &ui.bestScoreTxt->Object()},
          {"restartBtn", ui.restartBtn},
          {"watchAdForCoinsBtn", ui.watchAdForCoinsBtn},
          {"dailyRewardBtn", &ui.dailyRewardBtn->Object()},
          {"shareBtn", ui.shareBtn}};
}

// Every screen and element a state reaction or the game-over screen touches.
Named Screens(UIManager& ui) {
  Named all = GameOverOnly(ui);
  all.insert(all.end(), {{"gameOverUI", ui.gameOverUI}, {"gameName", ui.gameName}, {"playBtn", ui.playBtn}});
  return all;
}

// Reads each object's own flag, not whether it is on screen, in list order. Two results compare
// equal only if no listed object was switched on or off, even one lying under a hidden parent.
std::vector<bool> ActiveFlags(const Named& objects) {
  std::vector<bool> flags;
  for (const auto& [name, object] : objects) flags.push_back(object->ActiveSelf());
  return flags;
}

using ScreensTest = UiFixture;

TEST_F(ScreensTest, AFreshStartHidesTheGameOverElementsAndShowsThePlayButton) {
  // ActiveSelf, not Shown: a hidden parent would satisfy Shown's check even if start-up had missed
  // the element itself.
  for (const auto& [name, object] : GameOverOnly(Ui())) EXPECT_FALSE(object->ActiveSelf()) << name;
  EXPECT_FALSE(Shown(&Ui().leaderboardPanel->Object()));
  EXPECT_FALSE(Shown(Ui().closeSettingUIButton));
  EXPECT_TRUE(Shown(Ui().playBtn));
  EXPECT_TRUE(Shown(Ui().gameName));
  // The lookup that Tap relies on goes by the scene object's name, not the field's, and yields
  // null for the restart button while it is hidden.
  EXPECT_EQ(world->Ui().FindByName("PlayButton"), Ui().playBtn);
  EXPECT_EQ(world->Ui().FindByName("RestartButton"), nullptr);
}

TEST_F(ScreensTest, ARestartHidesOnlyTheLeaderboardAndTheSettingsCloseButton) {
  // Static, so it can be set before the reload and is in place when the new scene starts up.
  GameManager::isRestart = true;
  ReloadMain();
  Step(1);
  ASSERT_EQ(Game().GameState(), GameState::Playing);
  UIManager& ui = Ui();
  // Editor state kept, but out of sight: the Playing reaction hid the menu they lie in.
  for (SceneObject* object : {&ui.shareImage->Object(), &ui.bestScoreTxt->Object(), ui.restartBtn,
                              ui.watchAdForCoinsBtn, &ui.dailyRewardBtn->Object(), ui.shareBtn, ui.playBtn}) {
    // An object that is active itself yet not shown must have an inactive ancestor. The two checks
    // together therefore tell "hidden by start-up" from "hidden with its menu".
    EXPECT_TRUE(object->ActiveSelf()) << object->Name() << " was hidden by start-up";
    EXPECT_FALSE(Shown(object)) << object->Name() << " shows during play";
  }
  EXPECT_FALSE(Shown(&ui.leaderboardPanel->Object()));
  EXPECT_FALSE(ui.closeSettingUIButton->ActiveSelf());
  EXPECT_TRUE(Shown(ui.gameplayUI));
  EXPECT_FALSE(Shown(ui.reviveUI));
  EXPECT_FALSE(Shown(ui.gameOverUI));
}

TEST_F(ScreensTest, RewardAndPrepareStatesLeaveTheGameOverScreenAsItIs) {
  const GameState quiet[] = {GameState::Coin, GameState::Laser, GameState::Bomb, GameState::Missile,
                             GameState::Prepare};
  ReachGameOverScreen();
  // Makes sure the screen is really up; otherwise the snapshot below could match simply because
  // nothing had been shown yet.
  ASSERT_TRUE(Shown(Ui().restartBtn));
  // Taken once, before the loop, so a change made by one state also fails the states after it.
  const std::vector<bool> before = ActiveFlags(Screens(Ui()));
  for (GameState state : quiet) {
    SCOPED_TRACE(static_cast<int>(state));
    Game().SetGameState(state);
    // 40 frames is longer than the 30 of the game-over delay, so a reaction put off by half a
    // second would show as well.
    Step(40);
    EXPECT_EQ(ActiveFlags(Screens(Ui())), before);
  }
}

TEST_F(ScreensTest, PlayingShowsTheHudAndHidesTheOfferTheMenuAndARunningReward) {
  StartPlaying();
  // Revive brings up the offer; the reward panel and the game-over screen are switched on by hand,
  // so that each of the three has something to lose.
  Game().Revive();
  RewardPanel().Object().SetActive(true);
  Ui().gameOverUI->SetActive(true);
  // No Step follows, so the screens must change within this call and not in a later frame.
  Game().SetContinueGame();
  EXPECT_TRUE(Shown(Ui().gameplayUI));
  EXPECT_FALSE(Shown(Ui().reviveUI));
  EXPECT_FALSE(Shown(Ui().gameOverUI));
  EXPECT_FALSE(Shown(&RewardPanel()));
}

TEST_F(ScreensTest, TheGameOverScreenComesHalfASecondLaterWithEverythingItShows) {
  StartPlaying();
  Step(10);
  Game().GameOver();
  // 29 frames are 29/60 s, just short of half a second; the single step after the checks completes
  // the 30th.
  Step(29);
  EXPECT_FALSE(Shown(Ui().gameOverUI)) << "shown before half a second";
  EXPECT_TRUE(Shown(Ui().gameplayUI));
  Step(1);
  UIManager& ui = Ui();
  const std::vector<std::pair<SceneObject*, bool>> expected = {
      {ui.gameplayUI, false},          {ui.reviveUI, false},  {&ui.rewardCoinsControl->Object(), false},
      {ui.gameOverUI, true},           {&ui.bestScoreTxt->Object(), true}, {ui.gameName, false},
      {&ui.shareImage->Object(), true}, {ui.playBtn, false},  {ui.restartBtn, true},
      {&ui.dailyRewardBtn->Object(), true}, {ui.shareBtn, true},
      // No video can be had (no ad fill): no free coins offered.
      {ui.watchAdForCoinsBtn, false},
  };
  for (const auto& [object, shown] : expected) EXPECT_EQ(Shown(object), shown) << object->Name();
  ASSERT_NE(ui.shareImage->texture, nullptr);
  EXPECT_EQ(ui.shareImage->texture->Width(), world->screen.width);
  EXPECT_EQ(ui.shareImage->texture->Height(), world->screen.height);
}

TEST_F(ScreensTest, TheFreeCoinsButtonFollowsTheVideoReadinessAtTheMomentTheScreenCameUp) {
  // No video first: a loaded video stays loaded whatever the fill says later.
  for (const bool ready : {false, true}) {
    SCOPED_TRACE(ready ? "a video is ready" : "no video");
    ReloadMain();
    Step(1);
    // Must come before the game-over screen is reached, since readiness is looked up as that
    // screen comes up.
    SetAdFill(ready ? 1.0f : 0.0f);
    ReachGameOverScreen();
    EXPECT_EQ(Shown(Ui().watchAdForCoinsBtn), ready);
    // Not asked again while the screen stays up (a video turning up).
    if (!ready) SetAdFill(1.0f);
    Step(60);
    EXPECT_EQ(Shown(Ui().watchAdForCoinsBtn), ready);
  }
}

class CountdownTest : public UiFixture {
 protected:
  float Cover() { return Ui().reviveCoverImg->FillAmount(); }
  // Counts calls that the state alone can't show: a second GameOver leaves the state at GameOver
  // but adds a cue.
  int GameOverCues() { return static_cast<int>(std::count(Cues().begin(), Cues().end(), "GameOver")); }
};

TEST_F(CountdownTest, TheCoverEmptiesOverFourSecondsAndTheNextStepEndsTheGame) {
  StartPlaying();
  Game().Revive();
  EXPECT_TRUE(Shown(Ui().reviveUI));
  EXPECT_NEAR(Cover(), 1 - 1.0f / 240, 1e-4f) << "the first step runs in the frame of the state change";
  float last = Cover();
  // Revive has already done step 1 of 240 (4 s at 60 frames), leaving 239/240 of the cover. The
  // 239 passes here bring it to zero with the state still Revive; only the step after the loop
  // ends the game.
  for (int frame = 1; frame < 240; ++frame) {
    Step(1);
    ASSERT_EQ(Game().GameState(), GameState::Revive) << "ended at frame " << frame;
    EXPECT_LT(Cover(), last);
    last = Cover();
  }
  EXPECT_NEAR(Cover(), 0, 1e-4f);
  Step(1);
  EXPECT_EQ(Game().GameState(), GameState::GameOver);
  EXPECT_FALSE(Shown(Ui().reviveUI));
}

TEST_F(CountdownTest, ANoneOrNegativeLengthEndsTheGameAtOnceAndLeavesTheCover) {
  for (const float length : {0.0f, -2.0f}) {
    SCOPED_TRACE(length);
    ReloadMain();
    Step(1);
    Game().reviveCountDownTime = length;
    // A value that neither a full nor an empty cover would have, so any write by the countdown
    // would be noticed.
    Ui().reviveCoverImg->SetFillAmount(0.6f);
    StartPlaying();
    Game().Revive();
    // Checked without a Step: with no time to count, the game ends inside Revive itself.
    EXPECT_EQ(Game().GameState(), GameState::GameOver);
    EXPECT_FALSE(Shown(Ui().reviveUI));
    EXPECT_FLOAT_EQ(Cover(), 0.6f);
  }
}

TEST_F(CountdownTest, TheReviveButtonStopsTheCountdownWithoutEndingTheGame) {
  SetAdFill(1);
  StartPlaying();
  Step(5);
  Game().Revive();
  Step(60);
  Tap("ReviveButton");
  EXPECT_FALSE(Shown(Ui().reviveUI));
  const float kept = Cover();
  // Roughly 62 of the 240 steps have run by the click, which leaves about 0.74. The bound only
  // shows that the countdown was stopped well before its end.
  EXPECT_GT(kept, 0.5f);
  // Past the countdown's end, while the video still plays.
  Step(4 * 60);
  EXPECT_EQ(Game().GameState(), GameState::Revive);
  // An unchanged fill shows that the countdown stood still during the video, not merely that its
  // ending was ignored.
  EXPECT_FLOAT_EQ(Cover(), kept);
  // The watched video continues the game.
  Step(2 * 60);
  EXPECT_EQ(Game().GameState(), GameState::Playing);
  EXPECT_TRUE(Game().IsRevive());
  EXPECT_TRUE(Shown(Ui().gameplayUI));
}

TEST_F(CountdownTest, ACountdownEndingInTheHalfSecondAfterASkipCallsGameOverAgain) {
  StartPlaying();
  Game().Revive();
  // Counting from Revive as frame 0, this reaches frame 215; the tap then presses in 216 and
  // releases in 217. The countdown's end at 240 thus falls inside the 30 frames before the
  // game-over screen.
  Step(215);
  // Drops earlier cues so that the counts below start at the skip.
  audio->Clear();
  Tap("SkipButton");  // clicks in frame 217: the game-over screen is due in frame 247
  EXPECT_EQ(Game().GameState(), GameState::GameOver);
  EXPECT_EQ(GameOverCues(), 1);
  // 217 + 22 = 239, the last frame before the countdown runs out.
  Step(22);
  EXPECT_TRUE(Shown(Ui().reviveUI)) << "the offer stays up after a skip";
  EXPECT_EQ(GameOverCues(), 1);
  Step(1);  // frame 240: the countdown's end
  EXPECT_FALSE(Shown(Ui().reviveUI));
  EXPECT_EQ(GameOverCues(), 2) << "the countdown's end calls GameOver once more";
  EXPECT_EQ(Game().GameState(), GameState::GameOver);
  // Reaches frame 246. The screen still comes up in 247, 30 frames after the skip, so the second
  // GameOver doesn't put it off to 270.
  Step(6);
  EXPECT_FALSE(Shown(Ui().gameOverUI));
  Step(1);
  EXPECT_TRUE(Shown(Ui().gameOverUI));
}

TEST_F(CountdownTest, SkippingEarlyLeavesTheOfferUpForHalfASecond) {
  StartPlaying();
  Game().Revive();
  // The click lands in frame 12, so the game-over screen is due in 42, long before the countdown's
  // end at 240. Here it is that screen, not the countdown, that takes the offer down.
  Step(10);
  Tap("SkipButton");
  Step(29);
  EXPECT_TRUE(Shown(Ui().reviveUI));
  EXPECT_TRUE(Shown(Ui().gameplayUI));
  Step(1);
  EXPECT_FALSE(Shown(Ui().reviveUI));
  EXPECT_TRUE(Shown(Ui().gameOverUI));
}

}  // namespace
}  // namespace nf::testing
