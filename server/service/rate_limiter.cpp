// The per-address token buckets.
#include "service/rate_limiter.hpp"

#include <algorithm>
#include <cmath>

namespace nf::lb {

RateLimiter::RateLimiter(double ratePerSecond, double burst, std::size_t maxAddresses)
    : rate_(ratePerSecond), burst_(std::max(1.0, burst)), maxAddresses_(std::max<std::size_t>(1, maxAddresses)) {}

double RateLimiter::Refilled(const Bucket& b, Clock::time_point now) const {
  const double elapsed = std::chrono::duration<double>(now - b.updated).count();
  return std::min(burst_, b.tokens + std::max(0.0, elapsed) * rate_);
}

// A bucket that has filled up again carries no memory of past requests, so it can
// go; a new request from that address starts from a full bucket just the same.
// A sweep is a walk over the whole table, so it runs at most once a second.
void RateLimiter::Prune(Clock::time_point now) {
  if (now - lastPrune_ < std::chrono::seconds(1) && lastPrune_ != Clock::time_point{}) return;
  lastPrune_ = now;
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    it = Refilled(it->second, now) >= burst_ ? buckets_.erase(it) : std::next(it);
  }
}

RateLimiter::Decision RateLimiter::Take(const std::string& address, Clock::time_point now) {
  if (rate_ <= 0) return {};
  std::lock_guard lock(mutex_);
  auto it = buckets_.find(address);
  if (it == buckets_.end()) {
    if (buckets_.size() >= maxAddresses_) Prune(now);
    // Under a spread-out flood nothing is full; refusing the newcomer keeps the table
    // bounded without freeing a limited address to start afresh.
    if (buckets_.size() >= maxAddresses_) return {false, static_cast<int>(std::ceil(1.0 / rate_))};
    it = buckets_.emplace(address, Bucket{burst_, now}).first;
  }
  Bucket& b = it->second;
  b.tokens = Refilled(b, now);
  b.updated = now;
  if (b.tokens >= 1.0) {
    b.tokens -= 1.0;
    return {};
  }
  const double wait = (1.0 - b.tokens) / rate_;
  return {false, std::max(1, static_cast<int>(std::ceil(wait)))};
}

std::size_t RateLimiter::TrackedAddresses() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

}  // namespace nf::lb
