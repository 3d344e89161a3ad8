// The desktop leaderboard client: a worker thread with a request queue and a
// result queue; a self-pipe lets the destructor cut a slow request short.
#include "leaderboard/leaderboard_client.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace nf {
namespace {

// Keeps slow leaderboard calls off the caller's thread. Send puts a job with its ticket on one
// queue, Run takes jobs in order and makes the blocking call with the mutex released, and Poll
// hands back finished results from a second queue. The mutex guards both queues and the stop flag,
// while the ticket counter relies on a single calling thread.
class ThreadedLeaderboardClient final : public LeaderboardClient {
 public:
  explicit ThreadedLeaderboardClient(LeaderboardEndpoint endpoint) : endpoint_(std::move(endpoint)) {
    // If the pipe cannot be made, both ends stay -1: WaitFor then watches the socket alone and the
    // destructor skips its write.
    if (::pipe(cancel_) == 0) {
      for (const int fd : cancel_) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    } else {
      cancel_[0] = cancel_[1] = -1;
    }
    worker_ = std::thread([this] { Run(); });
  }

  ~ThreadedLeaderboardClient() override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    if (cancel_[1] >= 0) {
      const char byte = 1;
      // Nobody reads this byte, so the pipe stays readable and any later wait of the same request
      // ends as cancelled too.
      [[maybe_unused]] const ssize_t written = ::write(cancel_[1], &byte, 1);
    }
    // The worker may still be polling the read end, so the descriptors are closed only once it has
    // finished.
    worker_.join();
    for (const int fd : cancel_) {
      if (fd >= 0) ::close(fd);
    }
  }

  std::uint32_t Send(LeaderboardRequest request) override {
    // When the counter wraps from 4294967295 to 0 it steps on to 1, because LeaderboardAccount
    // takes ticket 0 to mean that no submission is in flight.
    if (++nextTicket_ == 0) ++nextTicket_;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back({nextTicket_, std::move(request)});
    }
    wake_.notify_one();
    ++outstanding_;
    return nextTicket_;
  }

  bool Poll(LeaderboardResult& out) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (done_.empty()) return false;
    out = std::move(done_.front());
    done_.pop_front();
    --outstanding_;
    return true;
  }

  std::size_t Outstanding() const override { return outstanding_; }

 private:
  struct Job {
    std::uint32_t ticket;
    LeaderboardRequest request;
  };

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      LeaderboardResult result = PerformLeaderboardCall(endpoint_, job.request, cancel_[0]);
      // PerformLeaderboardCall knows nothing of tickets, so the result gets its own here, before
      // Poll can see it.
      result.ticket = job.ticket;
      lock.lock();
      done_.push_back(std::move(result));
    }
  }

  const LeaderboardEndpoint endpoint_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::deque<LeaderboardResult> done_;
  bool stopping_ = false;
  // Main thread only.
  std::uint32_t nextTicket_ = 0;
  std::size_t outstanding_ = 0;
  int cancel_[2] = {-1, -1};
  std::thread worker_;
};

}  // namespace

std::unique_ptr<LeaderboardClient> MakeLeaderboardClient(const LeaderboardEndpoint& endpoint) {
  return std::make_unique<ThreadedLeaderboardClient>(endpoint);
}

}  // namespace nf
