// The daily reward clock against a clock the test moves: due at once on a
// fresh store, one interval after a claim, and never locked for longer.
#include "services/daily_reward_clock.hpp"

#include <cstdint>
#include <vector>

#include "services_fixture.hpp"

namespace nf {
namespace {

constexpr std::int64_t kSixHours = 6 * 60 * 60;

class DailyReward : public testing::ServicesFixture {
 protected:
  // Clocks read this through the lambda in MakeClock, so changing it moves time for a clock that
  // already exists.
  std::int64_t now = 1'700'000'000;  // a plausible wall clock, in seconds since the epoch

  // The clock's time source captures the fixture, so the clock must not outlive the test. Empty
  // settings stand for the defaults.
  DailyRewardClock MakeClock(DailyRewardClock::Settings settings = {}) {
    return DailyRewardClock(*prefs, settings, [this] { return now; });
  }
};

TEST_F(DailyReward, DefaultsAreSixHoursAndFiftyToAHundredCoins) {
  const DailyRewardClock clock = MakeClock();
  EXPECT_EQ(clock.settings.intervalSeconds, kSixHours);
  EXPECT_EQ(clock.settings.MinReward, 50);
  EXPECT_EQ(clock.settings.MaxReward, 100);
}

TEST_F(DailyReward, IsDueAtOnceWhenNothingIsStored) {
  DailyRewardClock clock = MakeClock();
  EXPECT_TRUE(clock.IsRewardDue());
  const RewardTimeLeft left = clock.TimeLeft();
  // Due means zero or less; how far below zero a fresh store lands is left open.
  EXPECT_LE(left.totalSeconds, 0);
  EXPECT_EQ(left.hours + left.minutes + left.seconds, 0) << "a due reward shows no countdown";
}

TEST_F(DailyReward, AfterRestartItIsDueExactlyOneIntervalLaterAlsoAfterAReopen) {
  {
    DailyRewardClock clock = MakeClock();
    clock.Restart();
    EXPECT_FALSE(clock.IsRewardDue());
    EXPECT_EQ(clock.TimeLeft().totalSeconds, kSixHours);
  }
  // The first clock is gone by now, so the next one can know the due time from the store alone.
  ReopenPrefs();
  DailyRewardClock clock = MakeClock();
  // One second short of the interval: 21600 - 21599 leaves 1, the last second at which the reward
  // is still locked.
  now += kSixHours - 1;
  EXPECT_FALSE(clock.IsRewardDue()) << "the stored time came back from disk";
  EXPECT_EQ(clock.TimeLeft().totalSeconds, 1);
  now += 1;
  EXPECT_TRUE(clock.IsRewardDue()) << "a time left of zero is due";
  now += 90;
  EXPECT_TRUE(clock.IsRewardDue());
  // The total keeps running below zero once the reward is due, here 21600 - 21690 = -90.
  EXPECT_EQ(clock.TimeLeft().totalSeconds, -90);
}

TEST_F(DailyReward, RestartUsesTheSetInterval) {
  // The first value is the interval in seconds: 89 seconds after the restart is too early, 90 is
  // due.
  DailyRewardClock clock = MakeClock({90, 10, 20});
  clock.Restart();
  now += 89;
  EXPECT_FALSE(clock.IsRewardDue());
  now += 1;
  EXPECT_TRUE(clock.IsRewardDue());
}

TEST_F(DailyReward, TimeLeftSplitsIntoHoursMinutesAndSeconds) {
  struct Case {
    std::int64_t elapsed;
    int hours, minutes, seconds;
  };
  // The fifth row, worked through: 12310 seconds have passed, 21600 - 12310 = 9290 are left, and
  // that is 2 * 3600 + 34 * 60 + 50. The rows around 59, 60 and the last 61 seconds catch a wrong
  // borrow between the units.
  const std::vector<Case> cases = {
      {0, 6, 0, 0},
      {1, 5, 59, 59},
      {59, 5, 59, 1},
      {60, 5, 59, 0},
      {3 * 3600 + 25 * 60 + 10, 2, 34, 50},
      {kSixHours - 61, 0, 1, 1},
      {kSixHours - 1, 0, 0, 1},
  };
  DailyRewardClock clock = MakeClock();
  const std::int64_t start = now;
  clock.Restart();
  for (const Case& c : cases) {
    // Time is set from the fixed start rather than added up, so the rows do not depend on each
    // other and one Restart serves them all.
    now = start + c.elapsed;
    const RewardTimeLeft left = clock.TimeLeft();
    EXPECT_EQ(left.totalSeconds, kSixHours - c.elapsed) << "elapsed " << c.elapsed;
    EXPECT_EQ(left.hours, c.hours) << "elapsed " << c.elapsed;
    EXPECT_EQ(left.minutes, c.minutes) << "elapsed " << c.elapsed;
    EXPECT_EQ(left.seconds, c.seconds) << "elapsed " << c.elapsed;
  }
}

TEST_F(DailyReward, AStoredTimeFarAheadLocksThePlayerOutForOneIntervalAtMost) {
  // As left behind by a clock that was set back, or by a damaged value.
  prefs->SetInt64(DailyRewardClock::kNextRewardKey, now + 10LL * 365 * 24 * 3600);
  DailyRewardClock clock = MakeClock();
  EXPECT_EQ(clock.TimeLeft().totalSeconds, kSixHours);
  // The store itself must have been rewritten. If the cap were applied to the answer alone, the
  // time left would stay at six hours on every reading until the far-off time came near.
  EXPECT_EQ(prefs->GetInt64(DailyRewardClock::kNextRewardKey), now + kSixHours)
      << "the clamped time is stored, so it counts down instead of moving with the clock";
  now += kSixHours;
  EXPECT_TRUE(clock.IsRewardDue());
}

TEST_F(DailyReward, ATimeWithinOneIntervalIsKeptAsStored) {
  // Five seconds inside the cap, so neither the time left nor the stored value may be altered.
  prefs->SetInt64(DailyRewardClock::kNextRewardKey, now + kSixHours - 5);
  DailyRewardClock clock = MakeClock();
  EXPECT_EQ(clock.TimeLeft().totalSeconds, kSixHours - 5);
  EXPECT_EQ(prefs->GetInt64(DailyRewardClock::kNextRewardKey), now + kSixHours - 5);
}

TEST_F(DailyReward, AStoredTimeFarInThePastIsSimplyDue) {
  // The smallest 64-bit value: subtracting the present time from it directly would overflow, which
  // is undefined for signed integers and could come out as a long wait. The time left must still
  // be negative.
  prefs->SetInt64(DailyRewardClock::kNextRewardKey, INT64_MIN);
  DailyRewardClock clock = MakeClock();
  EXPECT_TRUE(clock.IsRewardDue());
  EXPECT_LT(clock.TimeLeft().totalSeconds, 0);
}

TEST_F(DailyReward, SystemClockReadsSecondsSinceTheEpoch) {
  // 2024-01-01 lies behind every machine that runs this; 2200 ahead of all.
  EXPECT_GT(DailyRewardClock::SystemNow(), 1'704'067'200);
  // The upper bound also catches a wrong unit, since a present time in milliseconds, about 1.7
  // trillion, lies far above it.
  EXPECT_LT(DailyRewardClock::SystemNow(), 7'258'118'400);
}

}  // namespace
}  // namespace nf
