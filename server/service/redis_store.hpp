// The Redis store: the board as one sorted set, names and token hashes as hashes,
// each check-then-write as a Lua script so that it is atomic on the Redis side.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/connection_pool.hpp"
#include "service/group_commit.hpp"
#include "service/score_store.hpp"

namespace nf::lb {

// Where the Redis is and who we are to it. The password is sent only in AUTH and
// never written anywhere else: not in a log line, an error or the start-up line.
struct RedisAddress {
  std::string host;
  int port = 6379;
  int database = 0;
  std::string user;      // an ACL user; empty: the default user
  std::string password;  // empty: no AUTH
};

// "redis://[[USER]:PASSWORD@]HOST:PORT[/DB]", user and password percent-encoded;
// nothing for any other form. (rediss:// is refused by the settings: Debian 12's
// hiredis 0.14 has no TLS.)
std::optional<RedisAddress> ParseRedisUrl(std::string_view url);

class RedisStore final : public ScoreStore {
 public:
  // Connects once at start so that a wrong address fails at once (StoreError,
  // unavailable; a refused password too, with Redis's own sentence). Later requests
  // take connections from a pool, one per request in flight, and reconnect after a
  // failure.
  explicit RedisStore(RedisAddress address, int timeoutMs = 2000);
  ~RedisStore() override;

  std::string_view Kind() const override { return "redis"; }
  void Ping() override;
  void ProbeWrite() override;
  bool Register(const std::string& key, const std::string& name,
                const std::string& tokenHash) override;
  std::optional<SubmitOutcome> Submit(const std::string& key, const std::string& tokenHash,
                                      std::int64_t score) override;
  // On the store's own thread: the submissions handed over while one batch is with
  // Redis go together in the next, one round trip for all, and the event loop that
  // handed one over carries on with its other connections meanwhile.
  void SubmitThen(const std::string& key, const std::string& tokenHash, std::int64_t score,
                  SubmitDone done) override;
  std::vector<BoardEntry> Top(int limit) override;
  std::optional<RankReply> Rank(const std::string& key) override;

 private:
  class Connection;
  class Reply;
  struct PendingSubmit;
  using Lease = ConnectionPool<Connection>::Lease;

  static std::optional<SubmitOutcome> SubmitOutcomeOf(const Reply& r);
  void SubmitGroup(std::vector<PendingSubmit>& group);

  ConnectionPool<Connection> pool_;
  // Last: its thread sends through the pool until every submission handed to it is
  // answered.
  std::unique_ptr<GroupCommit<PendingSubmit>> submissions_;
};

}  // namespace nf::lb
