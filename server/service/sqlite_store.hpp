// The default store: one SQLite file holding every player, their token hash and best.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "service/score_store.hpp"

struct sqlite3;

namespace nf::lb {

class SqliteStore final : public ScoreStore {
 public:
  // Opens (or creates) the file and its table. Throws StoreError with a sentence
  // fit for the operator when the file cannot be opened or is not a database.
  explicit SqliteStore(const std::string& path);
  ~SqliteStore() override;

  std::string_view Kind() const override { return "sqlite"; }
  void Ping() override;
  bool Register(const std::string& key, const std::string& name,
                const std::string& tokenHash) override;
  std::optional<SubmitOutcome> Submit(const std::string& key, const std::string& tokenHash,
                                      std::int64_t score) override;
  std::vector<BoardEntry> Top(int limit) override;
  std::optional<RankReply> Rank(const std::string& key) override;

 private:
  struct Statements;
  std::int64_t CountAbove(std::int64_t best);

  // One connection: SQLite serialises writers anyway, and the lock keeps each
  // check-then-write inside one transaction.
  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::unique_ptr<Statements> statements_;
};

}  // namespace nf::lb
