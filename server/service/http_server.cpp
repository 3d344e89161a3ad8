// The service's HTTP side on Boost.Beast over Asio: a few event-loop threads carry
// every connection, and a pool of workers runs the endpoints, whose store calls
// may block; a slow or hostile client holds a few kilobytes, never a thread.
#include "service/http_server.hpp"

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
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

// Parsing and writing are light next to the store, so a few loops serve thousands
// of connections; the rest of the machine is left to the workers and the store.
int EventLoopThreads() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 4, 1u, 4u)); }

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

constexpr auto kDrainPoll = std::chrono::milliseconds(20);
constexpr auto kAcceptRetry = std::chrono::milliseconds(50);

}  // namespace

struct HttpServer::Impl {
  Impl(ScoreStore& store, const Settings& s)
      : settings(s),
        service(store, settings),
        table({ConnectionCap(s.maxConnections), static_cast<std::size_t>(s.maxConnectionsPerAddress)}),
        workers(static_cast<std::size_t>(s.threads)),
        context{service, table, workers, settings.trustedProxies, draining, Seconds(s.requestSeconds), s.accessLog} {}

  void Accept();
  void BeginDrain();
  void WaitForConnectionsToEnd();
  void CloseEverything();

  Settings settings;
  RequestService service;
  ConnectionTable table;
  asio::io_context io;
  asio::thread_pool workers;
  // The acceptor and the drain run on one strand, as the loops are several.
  asio::strand<asio::io_context::executor_type> control{asio::make_strand(io)};
  tcp::acceptor acceptor{control};
  asio::steady_timer acceptRetry{control};
  asio::steady_timer drainDeadline{control};
  asio::steady_timer drainPoll{control};
  std::atomic<bool> draining{false};
  std::atomic<bool> running{false};
  std::atomic<bool> stopRequested{false};
  ConnectionContext context;
};

void HttpServer::Impl::Accept() {
  acceptor.async_accept(asio::make_strand(io), [this](error_code ec, tcp::socket socket) {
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
// left. A request a worker has in hand is still answered, or at least completed in
// the store, before the process goes on to close the store.
void HttpServer::Impl::BeginDrain() {
  draining = true;
  error_code ignored;
  acceptor.close(ignored);
  acceptRetry.cancel();
  for (auto& c : table.All()) c->CloseWhenIdle();
  drainDeadline.expires_after(Seconds(settings.drainSeconds));
  drainDeadline.async_wait([this](error_code ec) {
    if (!ec) CloseEverything();
  });
  WaitForConnectionsToEnd();
}

void HttpServer::Impl::WaitForConnectionsToEnd() {
  if (table.Size() == 0) {
    drainDeadline.cancel();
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

HttpServer::~HttpServer() {
  impl_->workers.join();
}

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
  std::vector<std::thread> loops;
  for (int i = 1; i < EventLoopThreads(); ++i) loops.emplace_back([this] { impl_->io.run(); });
  impl_->io.run();
  for (auto& t : loops) t.join();
  impl_->workers.join();
  impl_->running = false;
  return true;
}

void HttpServer::Stop() {
  if (impl_->stopRequested.exchange(true)) return;
  asio::post(impl_->control, [this] { impl_->BeginDrain(); });
}

bool HttpServer::Running() const { return impl_->running; }

}  // namespace nf::lb
