// What each endpoint does, apart from HTTP: a body or query in, a status and a JSON
// body out. Every refusal is decided before the store is touched.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "service/score_store.hpp"

namespace nf::lb {

struct HttpReply {
  int status = 200;
  std::string body;
  int retryAfterSeconds = 0;  // sent as Retry-After when set
  std::vector<std::pair<std::string, std::string>> headers;  // any others (Allow, CORS)
};

HttpReply ErrorHttpReply(ErrorCode code);

HttpReply HandleHealth(ScoreStore& store);
HttpReply HandleRegister(ScoreStore& store, std::string_view body);
HttpReply HandleSubmit(ScoreStore& store, std::string_view body);
HttpReply HandleTop(ScoreStore& store, std::optional<std::string_view> limit);
HttpReply HandleRank(ScoreStore& store, std::optional<std::string_view> name);

}  // namespace nf::lb
