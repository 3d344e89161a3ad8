// The endpoints as one table of path, method and handler.
#include "service/router.hpp"

#include <array>

#include "protocol/endpoints.hpp"
#include "service/query_string.hpp"

namespace nf::lb {

namespace {

// Sends a request to its handler by looking up its method and path in one constant table. The same
// rows also give the endpoint identity that callers ask for, the methods a path allows, and so the
// choice between 404 and 405. Handlers get the query and body as views, so the text behind them
// must outlive the call. Nothing is kept between calls.
struct Call {
  std::string_view query;
  std::string_view body;
};

using Handler = HttpReply (*)(ScoreStore&, const Call&);

struct Route {
  const char* path;
  const char* method;
  Endpoint endpoint;
  Handler handler;
};

const std::array<Route, 5> kRoutes{{
    {path::kHealth, "GET", Endpoint::kHealth, [](ScoreStore& s, const Call&) { return HandleHealth(s); }},
    {path::kPlayers, "POST", Endpoint::kRegister,
     [](ScoreStore& s, const Call& c) { return HandleRegister(s, c.body); }},
    {path::kScores, "POST", Endpoint::kSubmit, [](ScoreStore& s, const Call& c) { return HandleSubmit(s, c.body); }},
    {path::kTop, "GET", Endpoint::kTop,
     [](ScoreStore& s, const Call& c) {
       const auto limit = QueryValue(c.query, "limit");
       return HandleTop(s, limit ? std::optional<std::string_view>(*limit) : std::nullopt);
     }},
    {path::kRank, "GET", Endpoint::kRank,
     [](ScoreStore& s, const Call& c) {
       const auto name = QueryValue(c.query, "name");
       // A missing parameter reaches the handler as nullopt and is refused as a missing field,
       // while an empty one goes on to the name check.
       return HandleRank(s, name ? std::optional<std::string_view>(*name) : std::nullopt);
     }},
}};

const Route* FindRoute(std::string_view method, std::string_view path) {
  for (const Route& r : kRoutes) {
    // The match is exact, so a HEAD for a GET path finds no row and ends as 405.
    if (path == r.path && method == r.method) return &r;
  }
  return nullptr;
}

}  // namespace

Endpoint FindEndpoint(std::string_view method, std::string_view path) {
  const Route* r = FindRoute(method, path);
  return r != nullptr ? r->endpoint : Endpoint::kNone;
}

bool KnownPath(std::string_view path) { return !AllowedMethods(path).empty(); }

// Lists methods in table order. An unknown path gives an empty string, which is what KnownPath
// tests.
std::string AllowedMethods(std::string_view path) {
  std::string allow;
  for (const Route& r : kRoutes) {
    if (path != r.path) continue;
    if (!allow.empty()) allow += ", ";
    allow += r.method;
  }
  return allow;
}

HttpReply RouteRequest(ScoreStore& store, std::string_view method, std::string_view target,
                       std::string_view body) {
  const Target t = SplitTarget(target);
  if (const Route* r = FindRoute(method, t.path); r != nullptr) return r->handler(store, Call{t.query, body});
  // 404 is ruled out first, so the Allow list below has at least one method.
  if (!KnownPath(t.path)) return ErrorHttpReply(ErrorCode::kNotFound);
  HttpReply reply = ErrorHttpReply(ErrorCode::kMethodNotAllowed);
  reply.headers.emplace_back("Allow", AllowedMethods(t.path));
  return reply;
}

}  // namespace nf::lb
