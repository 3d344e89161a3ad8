// The per-frame refresh: the HUD and game-over labels as plain decimal
// numbers, the daily reward caption and its button, the sound buttons.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/ui_button.hpp"
#include "platform/ui_text.hpp"
#include "ui/ui_fixture.hpp"

namespace nf::testing {
namespace {

using LabelsTest = UiFixture;

TEST_F(LabelsTest, ScoreBestCoinsAndBothSetsOfStockLabelsAreWrittenEveryFrame) {
  UIManager& ui = Ui();
  Step(1);
  EXPECT_EQ(ui.bestScoreTxt->text, "Best: 0") << "no best score yet";
  ServiceRegistry& services = *ServiceRegistry::Instance;
  services.Score().Add(128);
  services.Coins().Add(1005);
  ItemsManager& stock = *ItemsManager::Instance;
  stock.AddMissile(11 - stock.Missiles());
  stock.AddBomb(-stock.Bombs());
  stock.AddLaser(7 - stock.Lasers());
  // A label scribbled on is written again, whether or not its value changed.
  ui.scoreTxt->text = "stale";
  Step(1);
  EXPECT_EQ(ui.scoreTxt->text, "128");
  EXPECT_EQ(ui.bestScoreTxt->text, "Best: 128");
  EXPECT_EQ(ui.coinsTxt->text, "1005");
  for (UIText* label : {ui.missileTxt, ui.missileTxt1}) EXPECT_EQ(label->text, "11");
  for (UIText* label : {ui.bombTxt, ui.bombTxt1}) EXPECT_EQ(label->text, "0");
  for (UIText* label : {ui.laserTxt, ui.laserTxt1}) EXPECT_EQ(label->text, "7");
}

struct DailyCase {
  const char* what;
  std::int64_t interval;
  std::int64_t left;  // seconds until the reward
  const char* caption;
  bool interactable;
};

TEST_F(LabelsTest, TheDailyRewardCaptionCountsDownAsAClockAndReadsGrabWhenDue) {
  const DailyCase cases[] = {
      {"1 h 2 min 3 s", 6 * 3600, 3723, "1:02:03", false},
      {"5 h 56 min 8 s", 6 * 3600, 5 * 3600 + 56 * 60 + 8, "5:56:08", false},
      {"10 h 0 min 59 s", 12 * 3600, 36059, "10:00:59", false},
      {"one second", 6 * 3600, 1, "0:00:01", false},
      {"days are not shown", 30 * 3600, 26 * 3600 + 5, "2:00:05", false},
      {"due now", 6 * 3600, 0, "Grab", true},
  };
  DailyRewardClock& clock = ServiceRegistry::Instance->DailyReward();
  std::int64_t now = 1'700'000'000;
  clock.now = [&now] { return now; };
  for (const DailyCase& c : cases) {
    SCOPED_TRACE(c.what);
    clock.settings.intervalSeconds = c.interval;
    clock.Restart();
    now += c.interval - c.left;
    Step(1);
    EXPECT_EQ(Ui().dailyRewardTxt->text, c.caption);
    EXPECT_EQ(Ui().dailyRewardBtn->interactable, c.interactable);
  }
  // Due, then the clock restarts: the countdown and the disabled button come
  // back in the same frame.
  clock.Restart();
  Step(1);
  EXPECT_EQ(Ui().dailyRewardTxt->text, "6:00:00");
  EXPECT_FALSE(Ui().dailyRewardBtn->interactable);
}

TEST_F(LabelsTest, TheSoundButtonsSwapAtTheRefreshAfterTheSwitchNotAtIt) {
  UIManager& ui = Ui();
  ASSERT_FALSE(ServiceRegistry::Instance->Sound().Muted());
  EXPECT_TRUE(ui.soundOnBtn->ActiveSelf());
  EXPECT_FALSE(ui.soundOffBtn->ActiveSelf());
  for (const bool muted : {true, false}) {
    ui.ToggleSound();
    EXPECT_EQ(ServiceRegistry::Instance->Sound().Muted(), muted);
    EXPECT_EQ(ui.soundOnBtn->ActiveSelf(), muted) << "the switch itself moved a button";
    Step(1);
    EXPECT_EQ(ui.soundOnBtn->ActiveSelf(), !muted);
    EXPECT_EQ(ui.soundOffBtn->ActiveSelf(), muted);
  }
}

}  // namespace
}  // namespace nf::testing
