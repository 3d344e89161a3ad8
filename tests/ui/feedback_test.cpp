// Every action answers where a player looks: the toast for a free weapon paid,
// a shared screenshot and an opened store page, the revive offer's seconds
// with a tick each, and the best score on the start screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ads/house_ad_network.hpp"
#include "platform/ui_text.hpp"
#include "scenes/main_ui.hpp"
#include "ui/toast.hpp"
#include "ui/ui_fixture.hpp"

namespace nf::testing {
namespace {

class FeedbackTest : public UiFixture {
 protected:
  bool ToastShowing() {
    SceneObject* toast = world->Ui().FindByName("Toast");
    return toast && toast->ActiveInHierarchy();
  }
  std::string ToastText() {
    SceneObject* message = world->Ui().FindByName("ToastMessage");
    return message ? message->GetComponent<UIText>()->text : std::string();
  }
  void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60 + 0.5f)); }
  int Ticks() { return static_cast<int>(std::count(Cues().begin(), Cues().end(), "Tick")); }
  std::string SecondsLeft() { return Ui().reviveSecondsTxt->text; }
};

TEST_F(FeedbackTest, APaidFreeWeaponVideoShowsTheToastAndAPickedUpWeaponDoesNot) {
  const struct {
    const char* button;
    const char* message;
  } cases[] = {
      {ui_names::kWatchAdForMissile, "FREE MISSILE! +1"},
      {ui_names::kWatchAdForBomb, "FREE BOMB! +1"},
      {ui_names::kWatchAdForLaser, "FREE LASER! +1"},
  };
  SetAdFill(1);
  ReachGameOverScreen();
  const float video = ServiceRegistry::Instance->Ads().NetworkA().settings.rewardedVideoLength;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    Tap(c.button);
    StepSeconds(video - 0.2f);
    EXPECT_FALSE(ToastShowing()) << "nothing is paid before the video ends";
    StepSeconds(0.4f);
    EXPECT_TRUE(ToastShowing());
    EXPECT_EQ(ToastText(), c.message);
    StepSeconds(Toast::kSeconds + 0.1f);
    EXPECT_FALSE(ToastShowing()) << "the toast goes by itself";
  }
  // A weapon found on the field is its own news: no toast in play.
  ReloadMain();
  Step(1);
  StartPlaying();
  Step(1);
  ItemsManager::Instance->AddLaser(1);
  Step(2);
  EXPECT_FALSE(ToastShowing());
}

TEST_F(FeedbackTest, SharingTellsWhereTheScreenshotWasSaved) {
  ReachGameOverScreen();
  Tap(ui_names::kShare);
  EXPECT_EQ(shares, 1);
  EXPECT_TRUE(ToastShowing());
  EXPECT_EQ(ToastText(), "Saved to " + ServiceRegistry::Instance->Share().ScreenshotPath());
  // One widget: a second message replaces the first and shows its full time again.
  StepSeconds(Toast::kSeconds - 0.5f);
  Tap(ui_names::kShare);
  StepSeconds(1);
  EXPECT_TRUE(ToastShowing());
  std::vector<Toast*> toasts;
  world->FindAll(toasts);
  EXPECT_EQ(toasts.size(), 1u);
}

TEST_F(FeedbackTest, RatingSaysTheStorePageWasOpenedAndNothingWhenItWasNot) {
  Tap(ui_names::kSettings);
  Step(40);
  Tap(ui_names::kRate);
  ASSERT_EQ(openedUrls.size(), 1u);
  EXPECT_TRUE(ToastShowing());
  EXPECT_EQ(ToastText(), "Opened the store page");
  StepSeconds(Toast::kSeconds + 0.1f);
  Ui().openUrl = [](const std::string&) { return false; };
  Tap(ui_names::kRate);
  EXPECT_FALSE(ToastShowing()) << "no claim of a page that did not open";
}

TEST_F(FeedbackTest, TheReviveOfferCountsWholeSecondsDownWithATickForEach) {
  // Frames after the offer came up, the seconds shown and the ticks heard so far.
  const struct {
    int frame;
    const char* shown;
    int ticks;
  } marks[] = {{0, "4", 1}, {58, "4", 1}, {59, "3", 2}, {119, "2", 3}, {179, "1", 4}, {238, "1", 4}, {239, "0", 4}};
  StartPlaying();
  audio->Clear();
  Game().Revive();
  int frame = 0;
  for (const auto& mark : marks) {
    Step(mark.frame - frame);
    frame = mark.frame;
    SCOPED_TRACE(frame);
    EXPECT_EQ(SecondsLeft(), mark.shown);
    EXPECT_EQ(Ticks(), mark.ticks);
  }
  EXPECT_TRUE(Shown(Ui().reviveSecondsTxt));
  Step(1);
  EXPECT_EQ(Game().GameState(), GameState::GameOver);
  EXPECT_EQ(Ticks(), 4) << "no tick as the last second runs out";
}

TEST_F(FeedbackTest, TheStartScreenShowsTheStoredBestAndTheGameOverScreenItsOwn) {
  ServiceRegistry::Instance->Score().Add(128);
  RestartApp();
  SceneObject* best = world->Ui().FindByName("StartBest");
  ASSERT_NE(best, nullptr) << "no best score on the start screen";
  EXPECT_EQ(best->GetComponent<UIText>()->text, "BEST: 128");
  ReachGameOverScreen();
  EXPECT_EQ(world->Ui().FindByName("StartBest"), nullptr) << "the game-over screen shows its own best";
  EXPECT_TRUE(Shown(Ui().bestScoreTxt));
}

}  // namespace
}  // namespace nf::testing
