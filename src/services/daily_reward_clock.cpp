// The daily reward countdown against an injectable wall clock.
#include "services/daily_reward_clock.hpp"

#include <algorithm>
#include <chrono>

#include "platform/preference_store.hpp"

namespace nf {
namespace {
// The epoch is in the past of every real clock: nothing stored means due at once.
constexpr std::int64_t kDueAtOnce = 0;
}  // namespace

std::int64_t DailyRewardClock::SystemNow() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

DailyRewardClock::DailyRewardClock(PreferenceStore& prefs, const Settings& initial, Clock clock)
    : settings(initial), now(std::move(clock)), prefs_(prefs),
      // A damaged value before the epoch is simply due; clamping it keeps the
      // subtraction in TimeLeft from overflowing.
      next_(std::max(prefs.GetInt64(kNextRewardKey, kDueAtOnce), kDueAtOnce)) {}

std::int64_t DailyRewardClock::NextRewardTime() {
  // No stored time may lie more than one interval ahead: after the device
  // clock was set back, or with a damaged value, the player would otherwise be
  // locked out for as long as the clock was wrong. Stored, so that the clamped
  // time then counts down instead of moving along with the clock.
  const std::int64_t latest = now() + settings.intervalSeconds;
  if (next_ > latest) {
    next_ = latest;
    prefs_.SetInt64(kNextRewardKey, next_);
  }
  return next_;
}

RewardTimeLeft DailyRewardClock::TimeLeft() {
  RewardTimeLeft left;
  left.totalSeconds = NextRewardTime() - now();
  const std::int64_t shown = left.totalSeconds > 0 ? left.totalSeconds : 0;
  left.hours = static_cast<int>(shown / 3600);
  left.minutes = static_cast<int>(shown / 60 % 60);
  left.seconds = static_cast<int>(shown % 60);
  return left;
}

bool DailyRewardClock::IsRewardDue() { return TimeLeft().totalSeconds <= 0; }

void DailyRewardClock::Restart() {
  next_ = now() + settings.intervalSeconds;
  prefs_.SetInt64(kNextRewardKey, next_);
}

}  // namespace nf
