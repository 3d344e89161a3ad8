// The Redis store: the board as one sorted set, names and token hashes as hashes,
// each check-then-write as a Lua script so that it is atomic on the Redis side.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/score_store.hpp"

namespace nf::lb {

struct RedisAddress {
  std::string host;
  int port = 6379;
  int database = 0;
};

// "redis://HOST:PORT" or "redis://HOST:PORT/DB"; nothing for any other form.
std::optional<RedisAddress> ParseRedisUrl(std::string_view url);

class RedisStore final : public ScoreStore {
 public:
  // Connects once at start so that a wrong address fails at once (StoreError,
  // unavailable). Later requests take connections from a pool, one per request in
  // flight, and reconnect after a failure.
  explicit RedisStore(RedisAddress address, int timeoutMs = 2000);
  ~RedisStore() override;

  std::string_view Kind() const override { return "redis"; }
  void Ping() override;
  bool Register(const std::string& key, const std::string& name,
                const std::string& tokenHash) override;
  std::optional<SubmitOutcome> Submit(const std::string& key, const std::string& tokenHash,
                                      std::int64_t score) override;
  std::vector<BoardEntry> Top(int limit) override;
  std::optional<RankReply> Rank(const std::string& key) override;

 private:
  class Connection;
  class Lease;
  class Reply;

  std::unique_ptr<Connection> Acquire();
  void Release(std::unique_ptr<Connection> connection);

  RedisAddress address_;
  int timeoutMs_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace nf::lb
