// Latency samples for the leaderboard's benches: timing one call, and percentiles.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace nf::lb::bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The value below which a share `p` (0..1) of the samples lies; 0 for none.
inline double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// Runs `call` `times` times and gives each one's latency in milliseconds.
template <class Fn>
std::vector<double> TimeEach(int times, Fn&& call) {
  std::vector<double> ms;
  ms.reserve(static_cast<size_t>(times));
  for (int i = 0; i < times; ++i) {
    const auto start = Clock::now();
    call(i);
    ms.push_back(MsSince(start));
  }
  return ms;
}

}  // namespace nf::lb::bench
