// Each leaderboard request as the service's protocol spells it: the path, the
// JSON body, and the checked reading of the reply, one exchange at a time so
// that a blocking client and an asynchronous one run the same steps.
#include <string>

#include "leaderboard/leaderboard_client.hpp"
#include "leaderboard/leaderboard_client_http.hpp"
#include "protocol/endpoints.hpp"
#include "protocol/messages.hpp"

namespace nf {
namespace {

// A reply as the exchange left it: status 0 when the server was not reached.
// True when a success body is there to read.
bool TakeReply(int status, const std::string& body, LeaderboardResult& result) {
  result.status = status;
  if (status == 0) return false;
  if (!result.Ok()) {
    result.error = lb::ParseErrorReply(status, body);
    return false;
  }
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

void ReadHealth(const std::string& body, LeaderboardResult& result) { Check(lb::ParseHealthReply(body), result); }

void ReadRegister(const std::string& body, LeaderboardResult& result) {
  const auto reply = lb::ParseRegisterReply(body);
  if (!Check(reply, result)) return;
  result.name = reply.value->name;
  result.token = reply.value->token;
}

void ReadSubmit(const std::string& body, LeaderboardResult& result) {
  const auto reply = lb::ParseSubmitReply(body);
  if (!Check(reply, result)) return;
  result.name = reply.value->name;
  result.best = reply.value->best;
}

// True when the own rank is still to be asked for.
bool ReadBoard(const LeaderboardRequest& request, const std::string& body, LeaderboardResult& result) {
  auto top = lb::ParseTopReply(body);
  if (!Check(top, result)) return false;
  result.entries = std::move(top.value->entries);
  return !request.name.empty();
}

// The board is shown even when the own rank cannot be read: the list is
// what the player asked for, the own row a nicety.
void ReadOwnRank(int status, const std::string& body, LeaderboardResult& result) {
  if (status < 200 || status >= 300) return;
  const auto reply = lb::ParseRankReply(body);
  if (!reply || !reply.value->rank || !reply.value->best) return;
  result.hasOwnRank = true;
  result.own = lb::BoardEntry{*reply.value->rank, reply.value->name, *reply.value->best};
}

}  // namespace

LeaderboardExchange FirstExchange(const LeaderboardRequest& request) {
  switch (request.call) {
    case LeaderboardCall::Health: return {"GET", lb::path::kHealth, {}};
    case LeaderboardCall::Register: return {"POST", lb::path::kPlayers, lb::ToJson(lb::RegisterRequest{request.name})};
    case LeaderboardCall::Submit:
      return {"POST", lb::path::kScores, lb::ToJson(lb::SubmitRequest{request.name, request.token, request.score})};
    case LeaderboardCall::Board: return {"GET", lb::TopTarget(request.limit), {}};
  }
  return {"GET", lb::path::kHealth, {}};
}

bool ReadExchange(const LeaderboardRequest& request, int step, int status, const std::string& body,
                  LeaderboardResult& result, LeaderboardExchange& next) {
  result.call = request.call;
  if (request.call == LeaderboardCall::Board && step == 1) {
    ReadOwnRank(status, body, result);
    return false;
  }
  if (!TakeReply(status, body, result)) return false;
  switch (request.call) {
    case LeaderboardCall::Health: ReadHealth(body, result); return false;
    case LeaderboardCall::Register: ReadRegister(body, result); return false;
    case LeaderboardCall::Submit: ReadSubmit(body, result); return false;
    case LeaderboardCall::Board:
      if (!ReadBoard(request, body, result)) return false;
      next = {"GET", lb::RankTarget(request.name), {}};
      return true;
  }
  return false;
}

LeaderboardResult PerformLeaderboardCall(const LeaderboardEndpoint& endpoint, const LeaderboardRequest& request,
                                         int cancelFd) {
  LeaderboardResult result;
  result.call = request.call;
  HttpUrl url;
  if (!ParseHttpUrl(endpoint.url, url, nullptr)) return result;
  HttpLimits limits;
  limits.connectTimeoutMs = endpoint.connectTimeoutMs;
  limits.readTimeoutMs = endpoint.readTimeoutMs;
  LeaderboardExchange exchange = FirstExchange(request);
  for (int step = 0;; ++step) {
    HttpResponse response;
    const HttpFailure failure =
        HttpExchange(url, exchange.method, exchange.target, exchange.body, limits, cancelFd, response);
    const int status = failure == HttpFailure::None ? response.status : 0;
    if (!ReadExchange(request, step, status, response.body, result, exchange)) return result;
  }
}

}  // namespace nf
