// What each endpoint does, apart from HTTP: a body or query in, a status and a JSON
// body out. Every refusal is decided before the store is touched.
#pragma once

#include <functional>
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
// The same, answered through `answer` once the store has the write, perhaps later.
// The store's answer is taken back through `back`, which runs a step on the
// request's own thread: the reply is built there, not on the store's thread, which
// every submission shares.
using ReplyTo = std::function<void(HttpReply)>;
using TakeBack = std::function<void(std::function<void()>)>;
void HandleSubmitThen(ScoreStore& store, std::string_view body, TakeBack back, ReplyTo answer);
HttpReply HandleTop(ScoreStore& store, std::optional<std::string_view> limit);
HttpReply HandleRank(ScoreStore& store, std::optional<std::string_view> name);

}  // namespace nf::lb
