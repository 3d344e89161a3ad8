// Who may send what how often. Reads are counted by client address; a score is
// counted by the player's token, so players behind one NAT or proxy do not share a
// bucket; a new name is counted by address, per hour. Tokens that match no player
// are counted by address as well, so an address that sends them in a stream is
// refused before its next body is read, while honest players beside it are not.
#pragma once

#include <optional>
#include <string_view>

#include "service/rate_limiter.hpp"
#include "service/router.hpp"
#include "service/settings.hpp"

namespace nf::lb {

class RequestLimits {
 public:
  explicit RequestLimits(const Settings& settings);

  using Clock = RateLimiter::Clock;

  // Decided from the request line and headers alone.
  std::optional<HttpReply> BeforeBody(Endpoint endpoint, std::string_view client, Clock::time_point now);
  // A score submission's own bucket, once its body names the token.
  std::optional<HttpReply> ForToken(std::string_view token, Clock::time_point now);
  // Charges what only the outcome tells: a new name, or a token no player holds.
  void After(Endpoint endpoint, std::string_view client, int status, Clock::time_point now);

 private:
  RateLimiter byAddress_;
  RateLimiter byToken_;
  RateLimiter badTokens_;
  RateLimiter registrations_;
};

}  // namespace nf::lb
