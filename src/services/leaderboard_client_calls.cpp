// Each leaderboard request as the service's protocol spells it: the path, the
// JSON body, and the checked reading of the reply.
#include <string>

#include "protocol/endpoints.hpp"
#include "protocol/messages.hpp"
#include "services/leaderboard_client.hpp"
#include "services/leaderboard_client_http.hpp"

namespace nf {
namespace {

struct Exchange {
  const HttpUrl& url;
  const HttpLimits& limits;
  int cancelFd;
};

// One HTTP round trip into `result`: the status, or the error when the reply
// is not a success. True when a success body is in `body`.
bool RoundTrip(const Exchange& x, const char* method, const std::string& target, const std::string& body,
               LeaderboardResult& result, std::string& replyBody) {
  HttpResponse response;
  const HttpFailure failure = HttpExchange(x.url, method, target, body, x.limits, x.cancelFd, response);
  if (failure != HttpFailure::None) {
    result.status = 0;
    return false;
  }
  result.status = response.status;
  if (!result.Ok()) {
    result.error = lb::ParseErrorReply(response.status, response.body);
    return false;
  }
  replyBody = std::move(response.body);
  return true;
}

// A success whose body does not read as the protocol's reply is a server fault.
template <class T>
bool Check(const lb::Parsed<T>& parsed, LeaderboardResult& result) {
  if (parsed) return true;
  result.status = 502;
  result.error = parsed.error;
  return false;
}

void Health(const Exchange& x, LeaderboardResult& result) {
  std::string body;
  if (!RoundTrip(x, "GET", lb::path::kHealth, {}, result, body)) return;
  Check(lb::ParseHealthReply(body), result);
}

void Register(const Exchange& x, const LeaderboardRequest& request, LeaderboardResult& result) {
  std::string body;
  if (!RoundTrip(x, "POST", lb::path::kPlayers, lb::ToJson(lb::RegisterRequest{request.name}), result, body)) return;
  const auto reply = lb::ParseRegisterReply(body);
  if (!Check(reply, result)) return;
  result.name = reply.value->name;
  result.token = reply.value->token;
}

void Submit(const Exchange& x, const LeaderboardRequest& request, LeaderboardResult& result) {
  std::string body;
  const lb::SubmitRequest submit{request.name, request.token, request.score};
  if (!RoundTrip(x, "POST", lb::path::kScores, lb::ToJson(submit), result, body)) return;
  const auto reply = lb::ParseSubmitReply(body);
  if (!Check(reply, result)) return;
  result.name = reply.value->name;
  result.best = reply.value->best;
}

void Board(const Exchange& x, const LeaderboardRequest& request, LeaderboardResult& result) {
  std::string body;
  if (!RoundTrip(x, "GET", lb::TopTarget(request.limit), {}, result, body)) return;
  auto top = lb::ParseTopReply(body);
  if (!Check(top, result)) return;
  result.entries = std::move(top.value->entries);
  if (request.name.empty()) return;
  // The board is shown even when the own rank cannot be read: the list is
  // what the player asked for, the own row a nicety.
  LeaderboardResult rank;
  if (!RoundTrip(x, "GET", lb::RankTarget(request.name), {}, rank, body)) return;
  const auto reply = lb::ParseRankReply(body);
  if (!reply || !reply.value->rank || !reply.value->best) return;
  result.hasOwnRank = true;
  result.own = lb::BoardEntry{*reply.value->rank, reply.value->name, *reply.value->best};
}

}  // namespace

LeaderboardResult PerformLeaderboardCall(const LeaderboardEndpoint& endpoint, const LeaderboardRequest& request,
                                         int cancelFd) {
  LeaderboardResult result;
  result.call = request.call;
  HttpUrl url;
  if (!ParseHttpUrl(endpoint.url, url, nullptr)) return result;
  HttpLimits limits;
  limits.connectTimeoutMs = endpoint.connectTimeoutMs;
  limits.readTimeoutMs = endpoint.readTimeoutMs;
  const Exchange x{url, limits, cancelFd};
  switch (request.call) {
    case LeaderboardCall::Health: Health(x, result); break;
    case LeaderboardCall::Register: Register(x, request, result); break;
    case LeaderboardCall::Submit: Submit(x, request, result); break;
    case LeaderboardCall::Board: Board(x, request, result); break;
  }
  return result;
}

}  // namespace nf
