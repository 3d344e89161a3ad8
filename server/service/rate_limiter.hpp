// A token bucket per client address: a flood from one address is slowed to a
// steady rate while every other address goes on as before.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace nf::lb {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // `ratePerSecond` tokens flow into each bucket, which holds at most `burst`; a
  // rate of 0 or less turns the limit off. At most `maxAddresses` buckets are kept.
  RateLimiter(double ratePerSecond, double burst, std::size_t maxAddresses = 10000);

  struct Decision {
    bool allowed = true;
    int retryAfterSeconds = 0;  // whole seconds until a token is there, at least 1
  };
  // Takes one token from the address's bucket if it has one.
  Decision Take(const std::string& address, Clock::time_point now);

  std::size_t TrackedAddresses() const;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };
  double Refilled(const Bucket& b, Clock::time_point now) const;
  void Prune(Clock::time_point now);

  double rate_;
  double burst_;
  std::size_t maxAddresses_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  Clock::time_point lastPrune_{};
};

}  // namespace nf::lb
