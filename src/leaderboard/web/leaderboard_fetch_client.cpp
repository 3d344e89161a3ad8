// The browser's leaderboard client: the same queue of requests as the
// desktop's worker, each exchange sent with the browser's fetch and answered
// from its callback between frames. One exchange is in flight at a time, so
// results come back in the order the requests were sent.
#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <string>
#include <utility>

#include "leaderboard/leaderboard_client.hpp"
#include "leaderboard/leaderboard_client_http.hpp"

namespace nf {
namespace {

class FetchLeaderboardClient final : public LeaderboardClient {
 public:
  explicit FetchLeaderboardClient(const LeaderboardEndpoint& endpoint)
      : reachable_(ParseHttpUrl(endpoint.url, url_, nullptr)),
        timeoutMs_(static_cast<unsigned>(endpoint.connectTimeoutMs + endpoint.readTimeoutMs)) {}

  // A request in flight is cut short; its callback then finds no client.
  ~FetchLeaderboardClient() override {
    if (inFlight_ != nullptr) {
      inFlight_->userData = nullptr;
      emscripten_fetch_close(inFlight_);
    }
  }

  std::uint32_t Send(LeaderboardRequest request) override {
    if (++nextTicket_ == 0) ++nextTicket_;
    Job job;
    job.ticket = nextTicket_;
    job.request = std::move(request);
    job.result.call = job.request.call;
    job.exchange = FirstExchange(job.request);
    jobs_.push_back(std::move(job));
    if (jobs_.size() == 1) StartExchange();
    return nextTicket_;
  }

  bool Poll(LeaderboardResult& out) override {
    if (done_.empty()) return false;
    out = std::move(done_.front());
    done_.pop_front();
    return true;
  }

  std::size_t Outstanding() const override { return jobs_.size() + done_.size(); }

 private:
  struct Job {
    std::uint32_t ticket = 0;
    LeaderboardRequest request;
    LeaderboardResult result;
    LeaderboardExchange exchange;
    int step = 0;
  };

  std::string Address(const std::string& target) const {
    return "http://" + url_.host + ":" + std::to_string(url_.port) + url_.basePath + target;
  }

  void StartExchange() {
    Job& job = jobs_.front();
    if (!reachable_) {
      Finish(0, {});
      return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strncpy(attr.requestMethod, job.exchange.method, sizeof(attr.requestMethod) - 1);
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = timeoutMs_;
    attr.userData = this;
    attr.onsuccess = &FetchLeaderboardClient::Answered;
    attr.onerror = &FetchLeaderboardClient::Answered;
    if (!job.exchange.body.empty()) {
      attr.requestHeaders = kJsonHeaders;
      attr.requestData = job.exchange.body.data();
      attr.requestDataSize = job.exchange.body.size();
    }
    const std::string address = Address(job.exchange.target);
    inFlight_ = emscripten_fetch(&attr, address.c_str());
  }

  // Success and failure alike: a status of 0 is "not reached" (no answer,
  // refused by the browser's cross-origin rules, or timed out).
  static void Answered(emscripten_fetch_t* fetch) {
    auto* self = static_cast<FetchLeaderboardClient*>(fetch->userData);
    const int status = static_cast<int>(fetch->status);
    std::string body(fetch->data ? fetch->data : "", fetch->data ? static_cast<std::size_t>(fetch->numBytes) : 0);
    emscripten_fetch_close(fetch);
    if (self == nullptr) return;
    self->inFlight_ = nullptr;
    self->Finish(status, body);
  }

  void Finish(int status, const std::string& body) {
    Job& job = jobs_.front();
    if (ReadExchange(job.request, job.step, status, body, job.result, job.exchange)) {
      ++job.step;
      StartExchange();
      return;
    }
    job.result.ticket = job.ticket;
    done_.push_back(std::move(job.result));
    jobs_.pop_front();
    if (!jobs_.empty()) StartExchange();
  }

  static constexpr const char* kJsonHeaders[] = {"Content-Type", "application/json", nullptr};

  HttpUrl url_;
  const bool reachable_;
  const unsigned timeoutMs_;
  std::deque<Job> jobs_;
  std::deque<LeaderboardResult> done_;
  emscripten_fetch_t* inFlight_ = nullptr;
  std::uint32_t nextTicket_ = 0;
};

}  // namespace

std::unique_ptr<LeaderboardClient> MakeLeaderboardClient(const LeaderboardEndpoint& endpoint) {
  return std::make_unique<FetchLeaderboardClient>(endpoint);
}

}  // namespace nf
