// The JSON bodies of the leaderboard protocol and their encoding: each request and
// reply as a struct, ToJson for the side that sends it, Parse* for the side that
// reads it. Parsing checks every field, so a value that parses is valid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/error_code.hpp"

namespace nf::lb {

// POST /v1/players  {"name":"Ann"}
struct RegisterRequest {
  std::string name;
};
// 201  {"name":"Ann","token":"<64 hex digits>"}: the name as stored (trimmed) and the
// player's secret. The server keeps only its hash, so it can never be shown again.
struct RegisterReply {
  std::string name;
  std::string token;
};

// POST /v1/scores  {"name":"Ann","token":"...","score":1234}
struct SubmitRequest {
  std::string name;
  std::string token;
  std::int64_t score = 0;
};
// 200  {"name":"Ann","best":1500,"rank":3,"improved":false}: the stored best after
// the submission (never lower than before) and the player's rank by it.
struct SubmitReply {
  std::string name;
  std::int64_t best = 0;
  std::int64_t rank = 0;
  bool improved = false;
};

// One row of the board. Rank is 1 + the number of players with a strictly higher
// best, so equal bests share a rank; rows with equal bests are ordered by name.
struct BoardEntry {
  std::int64_t rank = 0;
  std::string name;
  std::int64_t best = 0;
};
// GET /v1/top?limit=N  200  {"entries":[{"rank":1,"name":"Ann","best":1500},...]}
// highest best first; only players who have submitted a score are on the board.
struct TopReply {
  std::vector<BoardEntry> entries;
};

// GET /v1/rank?name=Ann  200  {"name":"Ann","rank":3,"best":1500}; rank and best are
// null for a registered player who has not submitted a score yet.
struct RankReply {
  std::string name;
  std::optional<std::int64_t> rank;
  std::optional<std::int64_t> best;
};

// GET /v1/health  200  {"status":"ok","store":"sqlite","reads":true,"writes":true}
// What the store can do: a 503 carries the same fields beside its error ("status"
// "read_only" when only reads work, "unavailable" when nothing does).
struct HealthReply {
  std::string status;
  std::string store;
  bool reads = true;
  bool writes = true;
};

// Every 4xx/5xx  {"error":"name_taken","message":"That name is already taken."}
struct ErrorReply {
  ErrorCode code = ErrorCode::kUnknown;
  std::string wire;
  std::string message;
};
ErrorReply MakeError(ErrorCode code);

// The result of parsing a body: a value, or the error that explains why not.
template <class T>
struct Parsed {
  std::optional<T> value;
  ErrorReply error;
  explicit operator bool() const { return value.has_value(); }
};

std::string ToJson(const RegisterRequest& m);
std::string ToJson(const RegisterReply& m);
std::string ToJson(const SubmitRequest& m);
std::string ToJson(const SubmitReply& m);
std::string ToJson(const TopReply& m);
std::string ToJson(const RankReply& m);
std::string ToJson(const HealthReply& m);
std::string ToJson(const ErrorReply& m);
// An error body that also says what the store can still do (health's 503).
std::string ToJson(const ErrorReply& e, const HealthReply& h);

// Requests (read by the server): the name comes back cleaned (CleanName), a name
// that breaks the rules is kInvalidName, a bad score kInvalidScore.
Parsed<RegisterRequest> ParseRegisterRequest(std::string_view body);
Parsed<SubmitRequest> ParseSubmitRequest(std::string_view body);
// "limit" query value; an absent one (nullopt) means kDefaultTopLimit.
Parsed<int> ParseTopLimit(std::optional<std::string_view> text);

// Replies (read by the client).
Parsed<RegisterReply> ParseRegisterReply(std::string_view body);
Parsed<SubmitReply> ParseSubmitReply(std::string_view body);
Parsed<TopReply> ParseTopReply(std::string_view body);
Parsed<RankReply> ParseRankReply(std::string_view body);
Parsed<HealthReply> ParseHealthReply(std::string_view body);
// Always yields an ErrorReply: a body that is not one gives kUnknown with the
// HTTP status in the message, so the client has something to show.
ErrorReply ParseErrorReply(int status, std::string_view body);

}  // namespace nf::lb
