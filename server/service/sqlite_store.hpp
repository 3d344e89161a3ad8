// The default store: one SQLite file holding every player, their token hash and best.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "service/connection_pool.hpp"
#include "service/group_commit.hpp"
#include "service/score_store.hpp"
#include "service/wal_checkpointer.hpp"

namespace nf::lb {

class SqliteStore final : public ScoreStore {
 public:
  // Opens (or creates) the file and its tables. Throws StoreError with a sentence
  // fit for the operator when the file cannot be opened or is not a database. A file
  // that can only be read opens for reads; its writes fail and health says so.
  explicit SqliteStore(const std::string& path);
  ~SqliteStore() override;

  std::string_view Kind() const override { return "sqlite"; }
  void Ping() override;
  void ProbeWrite() override;
  bool Register(const std::string& key, const std::string& name,
                const std::string& tokenHash) override;
  std::optional<SubmitOutcome> Submit(const std::string& key, const std::string& tokenHash,
                                      std::int64_t score) override;
  void SubmitThen(const std::string& key, const std::string& tokenHash, std::int64_t score,
                  SubmitDone done) override;
  std::vector<BoardEntry> Top(int limit) override;
  std::optional<RankReply> Rank(const std::string& key) override;

  class Connection;

 private:
  struct PendingSubmit;
  void SubmitGroup(std::vector<PendingSubmit>& group);
  std::optional<SubmitOutcome> SubmitInTransaction(const PendingSubmit& p);

  // One writer: SQLite lets one write at a time anyway, and the lock keeps each
  // check-then-write inside one transaction. Reads take connections of their own,
  // which WAL lets read a snapshot while the writer commits.
  std::mutex writeMutex_;
  std::unique_ptr<Connection> writer_;
  ConnectionPool<Connection> readers_;
  std::unique_ptr<WalCheckpointer> checkpointer_;  // outlives every commit of the writer's thread
  // Last: its thread commits through the writer until every submission handed to
  // it is answered, so it goes first.
  std::unique_ptr<GroupCommit<PendingSubmit>> submissions_;
};

}  // namespace nf::lb
