// Group commit on a thread of its own: writes that arrive while one transaction
// runs go together in the next one. SQLite runs one writer at a time; when each
// caller's own thread waited for its turn, a group could hold no more writes than
// there were threads, and every hand-off between them cost wake-ups. Here a caller
// hands its write over and goes back to its other connections, so more clients
// make bigger groups, each costing one commit.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace nf::lb {

template <class Job>
class GroupCommit {
 public:
  // `runGroup(std::vector<Job>&)` runs on the group thread, one group at a time,
  // each job in the order it was added.
  template <class RunGroup>
  explicit GroupCommit(RunGroup runGroup) : thread_([this, run = std::move(runGroup)]() mutable { Loop(run); }) {}

  // Jobs added before the end still run.
  ~GroupCommit() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  void Add(Job job) {
    {
      std::lock_guard lock(mutex_);
      waiting_.push_back(std::move(job));
    }
    ready_.notify_one();
  }

 private:
  template <class RunGroup>
  void Loop(RunGroup& run) {
    std::vector<Job> group;
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      if (waiting_.empty()) return;
      group.swap(waiting_);
      lock.unlock();
      run(group);
      group.clear();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<Job> waiting_;
  bool stopping_ = false;
  std::thread thread_;  // last, so that it starts once the rest is in place
};

}  // namespace nf::lb
