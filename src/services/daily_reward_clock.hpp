// DailyRewardClock: when the next free coin reward is due, kept in the
// preference store as seconds since the epoch.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

namespace nf {

class PreferenceStore;

// What is left until the next reward. hours, minutes and seconds split the
// time left for a countdown label and are all 0 once the reward is due;
// totalSeconds keeps its sign (negative: due since that long).
struct RewardTimeLeft {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  std::int64_t totalSeconds = 0;
};

class DailyRewardClock {
 public:
  static constexpr std::string_view kNextRewardKey = "SVC_DAILY_NEXT_REWARD";

  struct Settings {
    std::int64_t intervalSeconds = 6 * 60 * 60;
    int MinReward = 50;
    int MaxReward = 100;
  };

  // Seconds since the epoch. A difference of two readings is the same in
  // local time and in UTC, so the countdown needs no time zone.
  using Clock = std::function<std::int64_t()>;
  static std::int64_t SystemNow();

  DailyRewardClock(PreferenceStore& prefs, const Settings& initial, Clock clock = SystemNow);

  // Not const: a stored time too far ahead is clamped and stored on the way.
  RewardTimeLeft TimeLeft();
  bool IsRewardDue();
  // The reward was claimed: the next one is due one interval from now.
  void Restart();

  Settings settings;
  // Tests move time by replacing it.
  Clock now;

 private:
  std::int64_t NextRewardTime();

  PreferenceStore& prefs_;
  std::int64_t next_;
};

}  // namespace nf
