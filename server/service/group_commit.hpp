// Group commit: writes that arrive while one transaction is running wait for it,
// then go together in the next one. SQLite runs one writer at a time, so under 16
// writers each waited behind a commit per writer ahead of it (p99 6 ms at a
// million players); one commit per group keeps the wait to a group's work.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace nf::lb {

template <class Job>
class GroupCommit {
 public:
  // Returns once `job` has run, in a group that `runGroup(std::vector<Job*>&)`
  // handled on this thread or another. One group runs at a time, in arrival order.
  template <class RunGroup>
  void Run(Job& job, RunGroup&& runGroup) {
    std::unique_lock lock(mutex_);
    waiting_.push_back(&job);
    // Whether a group is running or not, the next one to start takes this job.
    const std::uint64_t mine = groupsStarted_ + 1;
    while (groupsDone_ < mine) {
      if (leading_) {
        groupDone_.wait(lock);
        continue;
      }
      leading_ = true;
      ++groupsStarted_;
      std::vector<Job*> group = std::exchange(waiting_, {});
      lock.unlock();
      runGroup(group);
      lock.lock();
      leading_ = false;
      ++groupsDone_;
      groupDone_.notify_all();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable groupDone_;
  std::vector<Job*> waiting_;
  bool leading_ = false;
  std::uint64_t groupsStarted_ = 0;  // groups taken from waiting_
  std::uint64_t groupsDone_ = 0;
};

}  // namespace nf::lb
