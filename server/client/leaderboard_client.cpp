// The blocking leaderboard client on cpp-httplib: keep-alive connection, timeouts,
// replies decoded by the protocol library.
#include "client/leaderboard_client.hpp"

#include <arpa/inet.h>
#include <charconv>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace nf::lb {

namespace {

constexpr const char* kJson = "application/json";

// Binds the client's socket to one local address before it connects.
void BindSource(int sock, const std::string& address) {
  // Port 0 leaves the choice of a free port to the system; only the address is fixed. Text that
  // inet_pton does not accept as dotted IPv4 skips the bind altogether.
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = 0;
  if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) == 1) {
    // A failed bind leaves the system's choice, which the connect then uses.
    (void)::bind(sock, reinterpret_cast<const sockaddr*>(&local), sizeof local);
  }
}

// Leaves status at 0, so Reached() is false. It serves a client without a usable url, through the
// default reason, and a request that got no HTTP reply, through the library's error text.
template <class T>
Outcome<T> Unreached(const char* why = "no server address") {
  Outcome<T> out;
  out.error = MakeError(ErrorCode::kUnreachable);
  out.error.message += std::string(" (") + why + ")";
  return out;
}

// A 2xx body decoded by `parse`, or the error the server (or the decoding) gave.
template <class T, class ParseFn>
Outcome<T> Decode(const httplib::Result& result, int expectedStatus, ParseFn parse) {
  // Must come first: without a reply there is no response behind `result` to read.
  if (!result) return Unreached<T>(httplib::to_string(result.error()).c_str());
  Outcome<T> out;
  out.status = result->status;
  // The match is exact, so even another 2xx status takes the error path.
  if (result->status != expectedStatus) {
    out.error = ParseErrorReply(result->status, result->body);
    return out;
  }
  Parsed<T> parsed = parse(result->body);
  if (parsed) {
    out.value = std::move(parsed.value);
  } else {
    // The status stays as received, so a reply that cannot be decoded counts as reached but holds
    // no value.
    out.error = parsed.error;
  }
  return out;
}

}  // namespace

std::optional<ServerAddress> ParseServerUrl(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  constexpr std::string_view kTlsScheme = "https://";
  const bool tls = url.substr(0, kTlsScheme.size()) == kTlsScheme;
  if (!tls && url.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  url.remove_prefix(tls ? kTlsScheme.size() : kScheme.size());
  if (!url.empty() && url.back() == '/') url.remove_suffix(1);
  const auto colon = url.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view host = url.substr(0, colon);
  std::string_view portText = url.substr(colon + 1);
  if (host.find_first_of("/?#@ ") != std::string_view::npos) return std::nullopt;
  int port = 0;
  auto [ptr, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  // The whole text must be digits that were consumed: "80x" stops early, an empty port is an
  // error, and 70000 parses but is out of range. A path after the port fails the same way.
  if (ec != std::errc() || ptr != portText.data() + portText.size() || port < 1 || port > 65535) {
    return std::nullopt;
  }
  return ServerAddress{std::string(host), port, tls};
}

// Keeps httplib out of the header. A null `http` marks a url that could not be parsed, which is
// what Valid() tests.
struct Client::Impl {
  std::unique_ptr<httplib::Client> http;
};

Client::Client(ClientOptions options) : impl_(std::make_unique<Impl>()) {
  auto address = ParseServerUrl(options.url);
  if (!address) return;
  const std::string origin = (address->tls ? "https://" : "http://") + address->host + ":" +
                             std::to_string(address->port);
  impl_->http = std::make_unique<httplib::Client>(origin);
  httplib::Client& http = *impl_->http;
  if (address->tls) {
    http.set_ca_cert_path(options.caFile.c_str());
    http.enable_server_certificate_verification(true);
  }
  // Splits milliseconds into the two parts httplib takes: 2500 becomes 2 s and 500,000 µs.
  // Connecting, reading and writing each get the full limit, so one call can last longer than
  // timeoutMs.
  const time_t sec = options.timeoutMs / 1000;
  const time_t usec = (options.timeoutMs % 1000) * 1000;
  http.set_connection_timeout(sec, usec);
  http.set_read_timeout(sec, usec);
  http.set_write_timeout(sec, usec);
  http.set_keep_alive(options.keepAlive);
  // A request goes out as headers then body; without this the body waits ~40 ms for
  // the server's delayed ACK.
  http.set_tcp_nodelay(true);
  http.set_url_encode(false);  // targets are already percent-encoded
  if (!options.sourceAddress.empty()) {
    // The address is captured by copy because the callback runs when a socket is created, after
    // `options` has gone.
    http.set_socket_options([source = options.sourceAddress](int sock) { BindSource(sock, source); });
  }
}

// Defined here, where Impl is complete, as the unique_ptr needs in order to delete it.
Client::~Client() = default;

bool Client::Valid() const { return impl_->http != nullptr; }

Outcome<HealthReply> Client::Health() {
  if (!Valid()) return Unreached<HealthReply>();
  return Decode<HealthReply>(impl_->http->Get(path::kHealth), 200, ParseHealthReply);
}

Outcome<RegisterReply> Client::Register(std::string_view name) {
  if (!Valid()) return Unreached<RegisterReply>();
  const std::string body = ToJson(RegisterRequest{std::string(name)});
  // Registration is the one call that expects 201; the others expect 200.
  return Decode<RegisterReply>(impl_->http->Post(path::kPlayers, body, kJson), 201,
                               ParseRegisterReply);
}

Outcome<SubmitReply> Client::Submit(const SubmitRequest& request) {
  if (!Valid()) return Unreached<SubmitReply>();
  return Decode<SubmitReply>(impl_->http->Post(path::kScores, ToJson(request), kJson), 200,
                             ParseSubmitReply);
}

Outcome<TopReply> Client::Top(int limit) {
  if (!Valid()) return Unreached<TopReply>();
  return Decode<TopReply>(impl_->http->Get(TopTarget(limit)), 200, ParseTopReply);
}

Outcome<RankReply> Client::Rank(std::string_view name) {
  if (!Valid()) return Unreached<RankReply>();
  return Decode<RankReply>(impl_->http->Get(RankTarget(name)), 200, ParseRankReply);
}

}  // namespace nf::lb
