// Token buckets for any number of keys (addresses, players) in a table of fixed
// size: a flood of fresh keys can neither grow the memory nor lock others out.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace nf::lb {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // `ratePerSecond` tokens flow into each bucket, which holds at most `burst`; a
  // rate of 0 or less turns the limit off. The table has `slots` buckets whatever
  // the number of keys.
  RateLimiter(double ratePerSecond, double burst, std::size_t slots = kDefaultSlots);

  struct Decision {
    bool allowed = true;
    int retryAfterSeconds = 0;  // whole seconds until a token is there, at least 1
  };
  // Takes one token from the key's bucket if it has one.
  Decision Take(std::string_view key, Clock::time_point now);
  // Whether the key has a token, without taking it.
  Decision Peek(std::string_view key, Clock::time_point now);

  static constexpr std::size_t kDefaultSlots = std::size_t{1} << 16;

 private:
  // Each key owns kWays slots chosen by a keyed hash. Keys that share a slot share
  // its tokens, so a key has the tokens of its fullest slot: only when every one of
  // its slots is also drained by others can they hurt it, which, with a secret hash
  // and a table far larger than any flood can keep drained, does not happen.
  static constexpr std::size_t kWays = 4;
  struct Slot {
    float tokens;
    bool used;  // a slot never used is full
    std::int64_t updatedMs;
  };
  using Ways = std::array<std::size_t, kWays>;

  Ways SlotsOf(std::string_view key) const;
  float Refilled(const Slot& s, std::int64_t nowMs) const;
  Decision Decide(std::string_view key, Clock::time_point now, bool take);

  double rate_;
  float burst_;
  std::uint64_t seed_;
  std::mutex mutex_;
  std::vector<Slot> slots_;
};

}  // namespace nf::lb
