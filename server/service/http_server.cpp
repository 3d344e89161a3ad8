// The service's HTTP wiring on cpp-httplib: a table of routes, 405 for the wrong
// method, the rate limit before any work, and a JSON body on every error.
#include "service/http_server.hpp"

#include <array>
#include <cstdio>
#include <httplib.h>
#include <optional>
#include <sys/socket.h>

#include "protocol/endpoints.hpp"
#include "service/rate_limiter.hpp"
#include "service/routes.hpp"

namespace nf::lb {

namespace {

constexpr const char* kJsonType = "application/json";

using Handler = HttpReply (*)(ScoreStore&, const httplib::Request&);

std::optional<std::string_view> Param(const httplib::Request& req, const char* key) {
  auto it = req.params.find(key);
  if (it == req.params.end()) return std::nullopt;
  return std::string_view(it->second);
}

struct Route {
  const char* path;
  const char* method;
  Handler handler;
};

const std::array<Route, 5> kRoutes{{
    {path::kHealth, "GET", [](ScoreStore& s, const httplib::Request&) { return HandleHealth(s); }},
    {path::kPlayers, "POST",
     [](ScoreStore& s, const httplib::Request& r) { return HandleRegister(s, r.body); }},
    {path::kScores, "POST",
     [](ScoreStore& s, const httplib::Request& r) { return HandleSubmit(s, r.body); }},
    {path::kTop, "GET",
     [](ScoreStore& s, const httplib::Request& r) { return HandleTop(s, Param(r, "limit")); }},
    {path::kRank, "GET",
     [](ScoreStore& s, const httplib::Request& r) { return HandleRank(s, Param(r, "name")); }},
}};

using Install = httplib::Server& (httplib::Server::*)(const std::string&, httplib::Server::Handler);

struct Method {
  const char* name;
  Install install;
};

const std::array<Method, 6> kMethods{{
    {"GET", static_cast<Install>(&httplib::Server::Get)},
    {"OPTIONS", static_cast<Install>(&httplib::Server::Options)},
    {"POST", static_cast<Install>(&httplib::Server::Post)},
    {"PUT", static_cast<Install>(&httplib::Server::Put)},
    {"PATCH", static_cast<Install>(&httplib::Server::Patch)},
    {"DELETE", static_cast<Install>(&httplib::Server::Delete)},
}};

const Route* FindRoute(std::string_view path, std::string_view method) {
  for (const Route& r : kRoutes) {
    if (path == r.path && method == r.method) return &r;
  }
  return nullptr;
}

std::string AllowedMethods(std::string_view path) {
  std::string allow;
  for (const Route& r : kRoutes) {
    if (path != r.path) continue;
    if (!allow.empty()) allow += ", ";
    allow += r.method;
  }
  return allow;
}

void Write(httplib::Response& res, const HttpReply& reply) {
  res.status = reply.status;
  res.set_content(reply.body, kJsonType);
  if (reply.retryAfterSeconds > 0) res.set_header("Retry-After", std::to_string(reply.retryAfterSeconds));
}

// Errors httplib answers itself (no route, body too large, unreadable request) come
// here with an empty body; ours already carry one.
void FillError(const httplib::Request&, httplib::Response& res) {
  if (!res.body.empty()) return;
  const ErrorCode code = res.status == 404   ? ErrorCode::kNotFound
                         : res.status == 413 ? ErrorCode::kBodyTooLarge
                                             : ErrorCode::kBadRequest;
  const int status = res.status;
  Write(res, ErrorHttpReply(code));
  res.status = status;
}

// A path is what the client sent; keep it to one printable line in the log.
std::string Printable(std::string_view text) {
  std::string out(text.substr(0, 80));
  for (char& c : out) {
    if (c < ' ' || c > '~') c = '?';
  }
  return out;
}

// Bodies and query strings never reach the log: they carry tokens and names.
void LogRequest(const httplib::Request& req, const httplib::Response& res) {
  std::fprintf(stderr, "numfall-leaderboard: %s %s %s %d\n", req.remote_addr.c_str(),
               Printable(req.method).c_str(), Printable(req.path).c_str(), res.status);
}

}  // namespace

struct HttpServer::Impl {
  Impl(ScoreStore& s, const Settings& st) : store(s), settings(st), limiter(st.rateLimit, st.burst) {}

  void InstallRoutes();
  void InstallLimits();
  std::optional<HttpReply> Refusal(const httplib::Request& req);

  ScoreStore& store;
  Settings settings;
  RateLimiter limiter;
  httplib::Server http;
  int listenSocket = -1;
};

void HttpServer::Impl::InstallRoutes() {
  for (const Route& route : kRoutes) {
    if (FindRoute(route.path, route.method) != &route) continue;  // first route of a path only
    for (const Method& m : kMethods) {
      if (const Route* r = FindRoute(route.path, m.name); r != nullptr) {
        (http.*m.install)(route.path, [this, r](const httplib::Request& req, httplib::Response& res) {
          Write(res, r->handler(store, req));
        });
      } else {
        (http.*m.install)(route.path, [path = route.path](const httplib::Request&, httplib::Response& res) {
          Write(res, ErrorHttpReply(ErrorCode::kMethodNotAllowed));
          res.set_header("Allow", AllowedMethods(path));
        });
      }
    }
  }
}

// Decided from the request line and headers alone, before any body is read: the
// rate limit, and bodies whose size is not declared up front. The packaged library
// caps only bodies with a Content-Length; a chunked one it would read whole.
std::optional<HttpReply> HttpServer::Impl::Refusal(const httplib::Request& req) {
  const auto decision = limiter.Take(req.remote_addr, RateLimiter::Clock::now());
  if (!decision.allowed) {
    HttpReply reply = ErrorHttpReply(ErrorCode::kRateLimited);
    reply.retryAfterSeconds = decision.retryAfterSeconds;
    return reply;
  }
  const bool sendsBody = req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
  if (req.has_header("Transfer-Encoding") || (sendsBody && !req.has_header("Content-Length"))) {
    return ErrorHttpReply(ErrorCode::kLengthRequired);
  }
  return std::nullopt;
}

void HttpServer::Impl::InstallLimits() {
  // httplib's default sets SO_REUSEPORT, which lets a second server bind the same
  // port and quietly take half the requests; SO_REUSEADDR only allows a restart
  // while old connections linger.
  http.set_socket_options([this](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    listenSocket = sock;
  });
  http.set_payload_max_length(kMaxBodyBytes);
  // Small replies written in pieces would otherwise wait on the peer's delayed ACK.
  http.set_tcp_nodelay(true);
  http.set_read_timeout(5, 0);
  http.set_write_timeout(5, 0);
  http.set_keep_alive_timeout(2);
  http.set_keep_alive_max_count(1000);
  const int threads = settings.threads;
  http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
  http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    const auto refusal = Refusal(req);
    if (!refusal) return httplib::Server::HandlerResponse::Unhandled;
    Write(res, *refusal);
    // The body of a refused request is never read, so the client is told to close.
    // One that does not finds the unread body taken as its next request, which
    // meets the same checks.
    res.set_header("Connection", "close");
    return httplib::Server::HandlerResponse::Handled;
  });
  http.set_error_handler(FillError);
  http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    Write(res, ErrorHttpReply(ErrorCode::kInternal));
  });
  if (settings.accessLog) http.set_logger(LogRequest);
}

HttpServer::HttpServer(ScoreStore& store, const Settings& settings)
    : impl_(std::make_unique<Impl>(store, settings)) {
  impl_->InstallRoutes();
  impl_->InstallLimits();
}

HttpServer::~HttpServer() = default;

int HttpServer::Bind() {
  const Settings& s = impl_->settings;
  const int port = s.port == 0 ? impl_->http.bind_to_any_port(s.bind)
                               : (impl_->http.bind_to_port(s.bind, s.port) ? s.port : -1);
  // The packaged library listens with a backlog of 5, so clients that connect
  // together overflow it and stall; listening again on the bound socket raises it.
  if (port > 0 && impl_->listenSocket >= 0) ::listen(impl_->listenSocket, SOMAXCONN);
  return port;
}

bool HttpServer::Run() { return impl_->http.listen_after_bind(); }

void HttpServer::Stop() { impl_->http.stop(); }

bool HttpServer::Running() const { return impl_->http.is_running(); }

}  // namespace nf::lb
