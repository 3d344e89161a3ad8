// The endpoints' logic on top of a ScoreStore; a store failure becomes 500 or 503.
#include "service/routes.hpp"

#include <cstdio>
#include <future>
#include <memory>
#include <utility>

#include "protocol/player_name.hpp"
#include "service/token_hash.hpp"

namespace nf::lb {

namespace {

// Turns request bodies and query values into store calls, and what the store gives back into JSON
// replies. Reads go through Guarded and registration through GuardedWrite, which also feeds the
// store's health verdict. A submission may finish later, so HandleSubmitThen packs its state into
// a shared SubmitCall, SubmitUnder passes it to the store, and Answered either tries the earlier
// key or sends the reply. HandleSubmit runs the same path and waits for its answer.
template <class Reply>
HttpReply Json(int status, const Reply& reply) {
  return HttpReply{status, ToJson(reply), 0, {}};
}

// The store's own message goes to the operator's log; the client gets only the code.
HttpReply FailureReply(const std::exception_ptr& failure) {
  // Rethrowing recovers the exception's type. StoreError derives from std::exception, so it has to
  // be caught first, or an unreachable store would be reported as an internal error.
  try {
    std::rethrow_exception(failure);
  } catch (const StoreError& e) {
    std::fprintf(stderr, "numfall-leaderboard: store error: %s\n", e.what());
    return ErrorHttpReply(e.Unavailable() ? ErrorCode::kStoreUnavailable : ErrorCode::kInternal);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "numfall-leaderboard: internal error: %s\n", e.what());
    return ErrorHttpReply(ErrorCode::kInternal);
  }
}

template <class Fn>
HttpReply Guarded(Fn&& fn) {
  try {
    return fn();
  } catch (...) {
    return FailureReply(std::current_exception());
  }
}

// A write's outcome also tells health whether writes work: a player's failed write
// turns health to 503 at once, without waiting for the next probe.
template <class Fn>
HttpReply GuardedWrite(ScoreStore& store, Fn&& fn) {
  HttpReply reply = Guarded(fn);
  // A refusal with a 4xx status still counts as a working write; only a 5xx marks writes as
  // failing.
  store.NoteWrite(reply.status < 500);
  return reply;
}

// Failed reads give "unavailable" even when writes work; "read_only" needs working reads.
const char* HealthStatus(const StoreHealth& h) {
  if (h.reads && h.writes) return "ok";
  return h.reads ? "read_only" : "unavailable";
}

// A player who joined before look-alikes were folded is stored under the key
// the name had then; where that key differs from today's, a lookup that finds
// nobody under today's key tries it too.
template <class Lookup>
auto FindByName(const std::string& name, Lookup&& lookup) {
  const std::string key = NameKey(name);
  auto found = lookup(key);
  if (found) return found;
  const std::string earlier = EarlierNameKey(name);
  // Equal keys would only repeat the lookup that just found nobody.
  if (earlier != key) found = lookup(earlier);
  return found;
}

// As FindByName, for a store that answers later: nobody under `key` with that
// token tries `earlier` (when there is one) before the answer goes out.
struct SubmitCall {
  ScoreStore& store;
  // Empty when there is no second key to try, or once it has been tried.
  std::string earlier;
  std::string tokenHash;
  std::int64_t score;
  TakeBack back;
  ReplyTo answer;
};

// Declared ahead because Answered and SubmitUnder call each other.
void SubmitUnder(const std::string& key, std::shared_ptr<SubmitCall> call);

void Answered(std::shared_ptr<SubmitCall> call, std::optional<SubmitOutcome> outcome, std::exception_ptr failure) {
  // Only an answer of "nobody" is tried again; a failure goes straight to the reply.
  if (!failure && !outcome && !call->earlier.empty()) {
    // Emptying the field limits the retry to one: a second "nobody" finds it empty and becomes
    // kBadToken. The key is taken out before `call` is moved away.
    const std::string earlier = std::exchange(call->earlier, {});
    return SubmitUnder(earlier, std::move(call));
  }
  HttpReply reply = failure    ? FailureReply(failure)
                    : !outcome ? ErrorHttpReply(ErrorCode::kBadToken)
                               : Json(200, SubmitReply{outcome->name, outcome->best, outcome->rank, outcome->improved});
  // Noted once per submission, for its final answer, and before the reply is moved out.
  call->store.NoteWrite(reply.status < 500);
  call->answer(std::move(reply));
}

void SubmitUnder(const std::string& key, std::shared_ptr<SubmitCall> call) {
  // These are read before the lambda below moves `call`. The order in which arguments are
  // evaluated is unspecified, so reading them through `call` inside the argument list could meet
  // an empty pointer.
  ScoreStore& store = call->store;
  const std::string tokenHash = call->tokenHash;
  const std::int64_t score = call->score;
  store.SubmitThen(key, tokenHash, score,
                   [call = std::move(call)](std::optional<SubmitOutcome> outcome, std::exception_ptr failure) {
                     // This may run on the store's thread, so it only passes the outcome on. The
                     // step shares ownership of `call`, which keeps it alive until the step has
                     // run.
                     call->back([call, outcome = std::move(outcome), failure]() mutable {
                       Answered(std::move(call), std::move(outcome), failure);
                     });
                   });
}

}  // namespace

HttpReply ErrorHttpReply(ErrorCode code) { return Json(InfoOf(code).status, MakeError(code)); }

HttpReply HandleHealth(ScoreStore& store) {
  const StoreHealth h = store.Health();
  const HealthReply reply{HealthStatus(h), std::string(store.Kind()), h.reads, h.writes};
  if (h.reads && h.writes) return Json(200, reply);
  const ErrorCode code = ErrorCode::kStoreUnavailable;
  // The status is the error's, but the body is built from the error and the verdict together.
  return HttpReply{InfoOf(code).status, ToJson(MakeError(code), reply), 0, {}};
}

HttpReply HandleRegister(ScoreStore& store, std::string_view body) {
  auto request = ParseRegisterRequest(body);
  // Returned outside GuardedWrite, so a malformed body says nothing about whether writes work.
  if (!request) return ErrorHttpReply(request.error.code);
  return GuardedWrite(store, [&] {
    const std::string& name = request.value->name;
    const std::string token = NewToken();
    const std::string key = NameKey(name);
    const std::string earlier = EarlierNameKey(name);
    // The earlier key is only looked up, never written. Without this, a name whose player is
    // stored under the old key could be registered a second time under the new one.
    const bool earlierTaken = earlier != key && store.Rank(earlier);
    if (earlierTaken || !store.Register(key, name, HashToken(token))) {
      return ErrorHttpReply(ErrorCode::kNameTaken);
    }
    // The store was given only the hash, so this reply is where the player gets the token itself.
    return Json(201, RegisterReply{name, token});
  });
}

HttpReply HandleSubmit(ScoreStore& store, std::string_view body) {
  std::promise<HttpReply> answered;
  auto reply = answered.get_future();
  // Steps run in place, on whichever thread the store answers, since this thread is blocked in
  // get() and could not run them. That wait also keeps `answered` alive for the reference captured
  // here.
  HandleSubmitThen(
      store, body, [](const std::function<void()>& step) { step(); },
      [&answered](HttpReply r) { answered.set_value(std::move(r)); });
  return reply.get();
}

void HandleSubmitThen(ScoreStore& store, std::string_view body, TakeBack back, ReplyTo answer) {
  auto request = ParseSubmitRequest(body);
  if (!request) return answer(ErrorHttpReply(request.error.code));
  const SubmitRequest& r = *request.value;
  // A malformed token gets the same error as a wrong one, without a store call.
  if (!IsWellFormedToken(r.token)) return answer(ErrorHttpReply(ErrorCode::kBadToken));
  const std::string key = NameKey(r.name);
  std::string earlier = EarlierNameKey(r.name);
  if (earlier == key) earlier.clear();
  SubmitUnder(key, std::make_shared<SubmitCall>(
                       SubmitCall{store, std::move(earlier), HashToken(r.token), r.score, std::move(back), std::move(answer)}));
}

HttpReply HandleTop(ScoreStore& store, std::optional<std::string_view> limitText) {
  auto limit = ParseTopLimit(limitText);
  if (!limit) return ErrorHttpReply(limit.error.code);
  return Guarded([&] { return Json(200, TopReply{store.Top(*limit.value)}); });
}

HttpReply HandleRank(ScoreStore& store, std::optional<std::string_view> rawName) {
  if (!rawName) return ErrorHttpReply(ErrorCode::kMissingField);
  auto name = CleanName(*rawName);
  if (!name) return ErrorHttpReply(ErrorCode::kInvalidName);
  return Guarded([&] {
    auto rank = FindByName(*name, [&](const std::string& key) { return store.Rank(key); });
    // Only an unknown player is refused; one without a score is found and gets 200 with rank and
    // best empty.
    if (!rank) return ErrorHttpReply(ErrorCode::kUnknownPlayer);
    return Json(200, *rank);
  });
}

}  // namespace nf::lb
