// When the page copies the store to IndexedDB: soon after a commit, but at most
// once a second, since each copy writes the whole database file.
#pragma once
#include <cstdint>

namespace nf {

class StoreSync {
 public:
  static constexpr double kMinIntervalMs = 1000;

  // After each frame, with the store's commit count so far. True when a copy
  // is due now.
  bool Due(std::int64_t commits, double nowMs) {
    if (commits == copiedCommits_ || nowMs - lastCopyMs_ < kMinIntervalMs) return false;
    copiedCommits_ = commits;
    lastCopyMs_ = nowMs;
    return true;
  }

 private:
  std::int64_t copiedCommits_ = 0;
  double lastCopyMs_ = -kMinIntervalMs;
};

}  // namespace nf
