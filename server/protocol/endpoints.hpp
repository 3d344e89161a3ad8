// The leaderboard service's addresses and limits: paths, the default port, body and
// list sizes, the largest score, and the query strings the client sends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nf::lb {

inline constexpr int kDefaultPort = 8787;
inline constexpr const char* kDefaultUrl = "http://127.0.0.1:8787";

// Every request body the protocol defines fits in a few hundred bytes; anything
// larger is refused with 413 before it is parsed.
inline constexpr std::size_t kMaxBodyBytes = 1024;

inline constexpr int kDefaultTopLimit = 10;
inline constexpr int kMaxTopLimit = 100;

// The largest integer a double (a Redis sorted-set score, a JavaScript number)
// holds exactly, so both stores and any JSON reader agree on every score.
inline constexpr std::int64_t kMaxScore = 9007199254740991;

namespace path {
inline constexpr const char* kHealth = "/v1/health";    // GET
inline constexpr const char* kPlayers = "/v1/players";  // POST: register a name
inline constexpr const char* kScores = "/v1/scores";    // POST: submit a score
inline constexpr const char* kTop = "/v1/top";          // GET ?limit=N
inline constexpr const char* kRank = "/v1/rank";        // GET ?name=NAME
}  // namespace path

// "/v1/top?limit=N" with N clamped to 1..kMaxTopLimit.
std::string TopTarget(int limit);
// "/v1/rank?name=..." with the name percent-encoded.
std::string RankTarget(std::string_view name);
// RFC 3986 percent-encoding of everything but unreserved characters.
std::string PercentEncode(std::string_view text);

}  // namespace nf::lb
