// The order of checks around an endpoint.
#include "service/request_service.hpp"

#include "protocol/messages.hpp"
#include "service/query_string.hpp"
#include "service/router.hpp"

namespace nf::lb {

// Puts origin checks and rate limits around the endpoints. The head is checked first, so a refusal
// needs no body; the full request then goes through one of two serving paths, one returning its
// reply, the other handing it to a callback. Both charge a submission's token before the store is
// asked, and pass endpoint replies through a common last step.
RequestService::RequestService(ScoreStore& store, const Settings& settings)
    : store_(store), limits_(settings), cors_(settings.corsOrigins) {}

std::optional<HttpReply> RequestService::BeforeBody(const Request& head) {
  if (cors_.Refuses(head.origin)) return ErrorHttpReply(ErrorCode::kOriginNotAllowed);
  // A preflight leaves before the limits, so it takes no token from any bucket.
  if (head.preflight) return std::nullopt;
  const Endpoint endpoint = FindEndpoint(head.method, SplitTarget(head.target).path);
  return limits_.BeforeBody(endpoint, head.client, RequestLimits::Clock::now());
}

// A body that does not parse names no token, so it is let through here without charging a token's
// bucket.
std::optional<HttpReply> RequestService::TokenRefusal(const Request& request) {
  const auto parsed = ParseSubmitRequest(request.body);
  if (!parsed) return std::nullopt;  // the endpoint gives the precise error
  return limits_.ForToken(parsed.value->token, RequestLimits::Clock::now());
}

HttpReply RequestService::Serve(const Request& request) {
  const std::string_view path = SplitTarget(request.target).path;
  if (request.preflight) {
    return KnownPath(path) ? cors_.Preflight(request.origin) : ErrorHttpReply(ErrorCode::kNotFound);
  }
  const Endpoint endpoint = FindEndpoint(request.method, path);
  std::optional<HttpReply> refused = endpoint == Endpoint::kSubmit ? TokenRefusal(request) : std::nullopt;
  HttpReply reply = refused ? std::move(*refused) : RouteRequest(store_, request.method, request.target, request.body);
  return Finished(endpoint, request.client, request.origin, std::move(reply));
}

// Only a submission can be answered later; everything else, and a refused submission, is answered
// before this returns.
void RequestService::ServeThen(const Request& request, TakeBack back, ReplyTo answer) {
  const bool submit = !request.preflight && FindEndpoint(request.method, SplitTarget(request.target).path) == Endpoint::kSubmit;
  if (!submit) return answer(Serve(request));
  if (auto refused = TokenRefusal(request)) {
    return answer(Finished(Endpoint::kSubmit, request.client, request.origin, std::move(*refused)));
  }
  // The callback keeps its own copies of client and origin, so it does not need the request; it
  // does need this service to be still alive.
  HandleSubmitThen(store_, request.body, std::move(back),
                   [this, client = request.client, origin = request.origin, answer = std::move(answer)](HttpReply reply) {
                     answer(Finished(Endpoint::kSubmit, client, origin, std::move(reply)));
                   });
}

// The charge depends on the final status: 201 for a registration or 401 for a submission costs the
// client a token, so this must run once per reply.
HttpReply RequestService::Finished(Endpoint endpoint, const std::string& client, const std::string& origin,
                                   HttpReply reply) {
  limits_.After(endpoint, client, reply.status, RequestLimits::Clock::now());
  cors_.Decorate(reply, origin);
  return reply;
}

}  // namespace nf::lb
