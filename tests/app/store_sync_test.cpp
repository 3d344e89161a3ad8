// When the browser build copies its store to IndexedDB: soon after a commit,
// never twice within a second, and never without a new commit.
#include "app/web/store_sync.hpp"

#include <gtest/gtest.h>

namespace nf {
namespace {

struct Step {
  std::int64_t commits;
  double nowMs;
  bool copies;
};

TEST(StoreSyncTest, CopiesAfterACommitAtMostOnceASecond) {
  const Step steps[] = {
      {0, 0, false},      // nothing written yet
      {1, 16, true},      // the first commit is copied at once
      {1, 600, false},    // nothing new
      {3, 700, false},    // new commits within the second wait...
      {3, 1016, true},    // ...until it has passed
      {3, 5000, false},   // and are copied once only
      {4, 5016, true},    // a commit after a quiet spell goes at once
  };
  StoreSync sync;
  for (const Step& step : steps) {
    EXPECT_EQ(sync.Due(step.commits, step.nowMs), step.copies) << "commits " << step.commits << " at " << step.nowMs;
  }
}

}  // namespace
}  // namespace nf
