// The service's HTTP side on Boost.Beast over Asio: one event loop per thread, each
// carrying its share of the connections and running their endpoints; a slow or
// hostile client holds a few kilobytes, never a thread, and only a store call
// holds a loop.
#include "service/http_server.hpp"

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "service/connection_table.hpp"
#include "service/http_connection.hpp"
#include "service/request_service.hpp"

namespace nf::lb {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

namespace {

// Every connection is a descriptor; a soft limit of 1024 would cap the service
// far below its own connection cap. Where even the hard limit is lower than the
// cap, the cap comes down to it, leaving room for the store and the listener:
// connections refused by the system could not make room by closing idle ones.
std::size_t ConnectionCap(int wanted) {
  constexpr rlim_t kSpareDescriptors = 64;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return static_cast<std::size_t>(wanted);
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    getrlimit(RLIMIT_NOFILE, &limit);
  }
  const rlim_t usable = limit.rlim_cur > 2 * kSpareDescriptors ? limit.rlim_cur - kSpareDescriptors : kSpareDescriptors;
  return static_cast<std::size_t>(std::min<rlim_t>(usable, static_cast<rlim_t>(wanted)));
}

std::chrono::steady_clock::duration Seconds(double s) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

std::vector<std::unique_ptr<asio::io_context>> MakeLoops(int count) {
  std::vector<std::unique_ptr<asio::io_context>> loops;
  for (int i = 0; i < count; ++i) loops.push_back(std::make_unique<asio::io_context>(1));
  return loops;
}

constexpr auto kDrainPoll = std::chrono::milliseconds(20);
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);

}  // namespace

struct HttpServer::Impl {
  Impl(ScoreStore& store, const Settings& s)
      : settings(s),
        service(store, settings),
        table({ConnectionCap(s.maxConnections), static_cast<std::size_t>(s.maxConnectionsPerAddress)}),
        context{service, table, settings.trustedProxies, draining, answersDue, Seconds(s.requestSeconds), s.accessLog},
        loops(MakeLoops(s.threads)) {
    for (auto& loop : loops) keepRunning.push_back(asio::make_work_guard(*loop));
  }

  void Accept();
  void BeginDrain();
  void WaitForConnectionsToEnd();
  void CloseEverything();

  Settings settings;
  RequestService service;
  ConnectionTable table;
  std::atomic<bool> draining{false};
  std::atomic<int> answersDue{0};
  // Declared before the loops, so that connections still queued on them when they
  // go can leave the table through it.
  ConnectionContext context;
  // Each loop is run by one thread, so nothing on it needs a strand; the first also
  // runs the drain. A loop with no connections would end at once,
  // so each is held running until the drain is over.
  std::vector<std::unique_ptr<asio::io_context>> loops;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
  std::size_t nextLoop = 0;
  asio::io_context& control() { return *loops.front(); }
  // The acceptor has a thread of its own: on a loop that also carries connections,
  // new ones waited behind that loop's requests, which with Connection: close is
  // every request.
  asio::io_context accepting{1};
  tcp::acceptor acceptor{accepting};
  asio::steady_timer acceptRetry{accepting};
  asio::steady_timer drainDeadline{control()};
  asio::steady_timer drainPoll{control()};
  std::atomic<bool> running{false};
  std::atomic<bool> stopRequested{false};
};

void HttpServer::Impl::Accept() {
  asio::io_context& loop = *loops[nextLoop++ % loops.size()];
  acceptor.async_accept(loop, [this](error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (ec) {
      // Out of descriptors, most likely: the connections that hold them are
      // closing, so accepting resumes in a moment.
      acceptRetry.expires_after(kAcceptRetry);
      acceptRetry.async_wait([this](error_code e) {
        if (!e) Accept();
      });
      return;
    }
    std::make_shared<HttpConnection>(std::move(socket), context)->Start();
    Accept();
  });
}

// Stops accepting, lets idle connections go at once and requests in progress finish
// (their replies say Connection: close), and after the drain time closes what is
// left. A request whose endpoint is running is still answered, or at least
// completed in the store, before the process goes on to close the store.
void HttpServer::Impl::BeginDrain() {
  draining = true;
  asio::post(accepting, [this] {
    error_code ignored;
    acceptor.close(ignored);
    acceptRetry.cancel();
  });
  for (auto& c : table.All()) c->CloseWhenIdle();
  drainDeadline.expires_after(Seconds(settings.drainSeconds));
  drainDeadline.async_wait([this](error_code ec) {
    if (!ec) CloseEverything();
  });
  WaitForConnectionsToEnd();
}

void HttpServer::Impl::WaitForConnectionsToEnd() {
  if (table.Size() == 0 && answersDue == 0) {
    drainDeadline.cancel();
    for (auto& guard : keepRunning) guard.reset();
    return;
  }
  drainPoll.expires_after(kDrainPoll);
  drainPoll.async_wait([this](error_code ec) {
    if (!ec) WaitForConnectionsToEnd();
  });
}

void HttpServer::Impl::CloseEverything() {
  for (auto& c : table.All()) c->CloseSoon();
}

HttpServer::HttpServer(ScoreStore& store, const Settings& settings)
    : impl_(std::make_unique<Impl>(store, settings)) {}

HttpServer::~HttpServer() = default;

int HttpServer::Bind() {
  error_code ec;
  const auto address = asio::ip::make_address(impl_->settings.bind, ec);
  if (ec) return -1;
  tcp::acceptor& a = impl_->acceptor;
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(impl_->settings.port));
  // SO_REUSEADDR allows a restart while old connections linger; SO_REUSEPORT, which
  // would let a second server take half the requests, stays off.
  if (a.open(endpoint.protocol(), ec) || a.set_option(tcp::acceptor::reuse_address(true), ec) ||
      a.bind(endpoint, ec) || a.listen(asio::socket_base::max_listen_connections, ec)) {
    a.close(ec);
    return -1;
  }
  return a.local_endpoint(ec).port();
}

bool HttpServer::Run() {
  if (!impl_->acceptor.is_open()) return false;
  impl_->running = true;
  impl_->Accept();
  std::vector<std::thread> threads;
  threads.emplace_back([this] { impl_->accepting.run(); });
  for (std::size_t i = 1; i < impl_->loops.size(); ++i) threads.emplace_back([this, i] { impl_->loops[i]->run(); });
  impl_->control().run();
  for (auto& t : threads) t.join();
  impl_->running = false;
  return true;
}

void HttpServer::Stop() {
  if (impl_->stopRequested.exchange(true)) return;
  asio::post(impl_->control(), [this] { impl_->BeginDrain(); });
}

bool HttpServer::Running() const { return impl_->running; }

}  // namespace nf::lb
