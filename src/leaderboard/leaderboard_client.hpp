// LeaderboardClient: the game's asynchronous way to the online leaderboard.
// Requests are queued and answered later; no call here waits on the network.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "protocol/messages.hpp"

namespace nf {

enum class LeaderboardCall : std::uint8_t {
  Health,    // does the server answer?
  Register,  // name -> token
  Submit,    // name, token, score -> the stored best
  Board,     // the top `limit` rows, and `name`'s own rank when a name is given
};

struct LeaderboardRequest {
  LeaderboardCall call = LeaderboardCall::Health;
  std::string name;
  std::string token;  // Submit only; never logged
  std::int64_t score = 0;
  int limit = 10;
};

struct LeaderboardResult {
  std::uint32_t ticket = 0;
  LeaderboardCall call = LeaderboardCall::Health;
  // The HTTP status; 0 when the server was not reached in time (or the
  // request was cancelled), the one case of "no connection".
  int status = 0;
  lb::ErrorReply error;  // filled for every status that is not a success

  std::string name;   // Register, Submit: the name as the server stores it
  std::string token;  // Register
  std::int64_t best = 0;  // Submit: the stored best after it
  std::vector<lb::BoardEntry> entries;  // Board, highest best first as sent
  // Board with a name: that player's row, when they have a score.
  bool hasOwnRank = false;
  lb::BoardEntry own;

  bool Reached() const { return status != 0; }
  bool Ok() const { return status >= 200 && status < 300; }
  // Worth sending again later: not reached, rate-limited or a server fault.
  bool Retryable() const { return status == 0 || status == 429 || status >= 500; }
};

struct LeaderboardEndpoint {
  std::string url = "http://127.0.0.1:8787";
  int connectTimeoutMs = 2000;
  int readTimeoutMs = 2000;
};

class LeaderboardClient {
 public:
  virtual ~LeaderboardClient() = default;
  // Queues the request; returns its ticket (never 0), which its result carries.
  virtual std::uint32_t Send(LeaderboardRequest request) = 0;
  // Takes the oldest finished result, if any. Results come back in the order
  // the requests were sent.
  virtual bool Poll(LeaderboardResult& out) = 0;
  // Requests sent whose results have not been polled yet.
  virtual std::size_t Outstanding() const = 0;
};

// The desktop client: one worker thread that runs the requests one after
// another, each on its own connection. Destroying it cancels the request in
// progress at once and drops the rest. An address that does not parse gives
// a client whose every result is "not reached".
std::unique_ptr<LeaderboardClient> MakeLeaderboardClient(const LeaderboardEndpoint& endpoint);

// One HTTP exchange of a request: most calls make one, the board with a name
// two (the list, then the player's own rank).
struct LeaderboardExchange {
  const char* method = "GET";
  std::string target;  // the path and query under the endpoint's address
  std::string body;    // JSON; empty for a GET
};

LeaderboardExchange FirstExchange(const LeaderboardRequest& request);
// Reads the reply to exchange number `step` (0 first) into `result`; `status`
// is the HTTP status, 0 when the server was not reached. True when `next` now
// holds one more exchange the request needs.
bool ReadExchange(const LeaderboardRequest& request, int step, int status, const std::string& body,
                  LeaderboardResult& result, LeaderboardExchange& next);

// Runs one request to the end, blocking: the worker's part. `cancelFd` as
// for HttpExchange.
LeaderboardResult PerformLeaderboardCall(const LeaderboardEndpoint& endpoint, const LeaderboardRequest& request,
                                         int cancelFd);

}  // namespace nf
