// The four buckets and when each is charged.
#include "service/request_limits.hpp"

namespace nf::lb {

namespace {

std::optional<HttpReply> Refused(const RateLimiter::Decision& d) {
  if (d.allowed) return std::nullopt;
  HttpReply reply = ErrorHttpReply(ErrorCode::kRateLimited);
  reply.retryAfterSeconds = d.retryAfterSeconds;
  return reply;
}

}  // namespace

RequestLimits::RequestLimits(const Settings& s)
    : byAddress_(s.rateLimit, s.burst),
      byToken_(s.rateLimit, s.burst),
      badTokens_(s.rateLimit, s.burst),
      // A rate limit of 0 turns every limit off, this one too: tests and load runs
      // register many players from one address.
      registrations_(s.rateLimit > 0 ? s.registrationsPerHour / 3600.0 : 0.0, s.registrationsPerHour) {}

std::optional<HttpReply> RequestLimits::BeforeBody(Endpoint endpoint, std::string_view client,
                                                   Clock::time_point now) {
  switch (endpoint) {
    case Endpoint::kSubmit:
      return Refused(badTokens_.Peek(client, now));
    case Endpoint::kRegister:
      if (auto refused = Refused(registrations_.Peek(client, now))) return refused;
      return Refused(byAddress_.Take(client, now));
    default:
      return Refused(byAddress_.Take(client, now));
  }
}

std::optional<HttpReply> RequestLimits::ForToken(std::string_view token, Clock::time_point now) {
  return Refused(byToken_.Take(token, now));
}

void RequestLimits::After(Endpoint endpoint, std::string_view client, int status, Clock::time_point now) {
  if (endpoint == Endpoint::kRegister && status == 201) registrations_.Take(client, now);
  if (endpoint == Endpoint::kSubmit && status == 401) badTokens_.Take(client, now);
}

}  // namespace nf::lb
