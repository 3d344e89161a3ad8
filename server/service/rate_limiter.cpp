// Token buckets in a fixed table of hashed slots.
#include "service/rate_limiter.hpp"

#include <algorithm>
#include <cmath>
#include <random>

namespace nf::lb {

namespace {

// FNV-1a over the key, then a 64-bit finaliser; the seed is secret, so a client
// cannot choose keys that land on another player's slots.
std::uint64_t Hash(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 1469598103934665603ull ^ seed;
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 33);
}

std::uint64_t RandomSeed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) ^ device();
}

}  // namespace

RateLimiter::RateLimiter(double ratePerSecond, double burst, std::size_t slots)
    : rate_(ratePerSecond),
      burst_(static_cast<float>(std::max(1.0, burst))),
      seed_(RandomSeed()),
      slots_(rate_ > 0 ? std::max<std::size_t>(kWays, slots) : 0, Slot{0, false, 0}) {}

RateLimiter::Ways RateLimiter::SlotsOf(std::string_view key) const {
  Ways ways{};
  std::uint64_t h = Hash(key, seed_);
  for (std::size_t& w : ways) {
    w = static_cast<std::size_t>(h % slots_.size());
    h = Hash(key, h);
  }
  return ways;
}

float RateLimiter::Refilled(const Slot& s, std::int64_t nowMs) const {
  if (!s.used) return burst_;
  const double elapsed = nowMs > s.updatedMs ? static_cast<double>(nowMs - s.updatedMs) / 1000.0 : 0.0;
  return static_cast<float>(std::min<double>(burst_, s.tokens + elapsed * rate_));
}

RateLimiter::Decision RateLimiter::Decide(std::string_view key, Clock::time_point now, bool take) {
  if (rate_ <= 0) return {};
  const Ways ways = SlotsOf(key);
  const std::int64_t nowMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::lock_guard lock(mutex_);
  float tokens = 0;
  for (std::size_t w : ways) tokens = std::max(tokens, Refilled(slots_[w], nowMs));
  if (tokens < 1.0f) {
    const double wait = (1.0 - tokens) / rate_;
    return {false, std::max(1, static_cast<int>(std::ceil(wait)))};
  }
  if (!take) return {};
  // Each slot is lowered only as far as this key's own count: a slot another key
  // has drained further keeps its lower count, so sharing never refunds anyone.
  for (std::size_t w : ways) {
    Slot& s = slots_[w];
    s.tokens = std::min(Refilled(s, nowMs), tokens - 1.0f);
    s.used = true;
    s.updatedMs = nowMs;
  }
  return {};
}

RateLimiter::Decision RateLimiter::Take(std::string_view key, Clock::time_point now) {
  return Decide(key, now, true);
}

RateLimiter::Decision RateLimiter::Peek(std::string_view key, Clock::time_point now) {
  return Decide(key, now, false);
}

}  // namespace nf::lb
