// The SQLite store: WAL journal, prepared statements with bound parameters only, and
// one immediate transaction around each check-then-write.
#include "service/sqlite_store.hpp"

#include <sqlite3.h>

#include "service/token_hash.hpp"

namespace nf::lb {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  name_key TEXT PRIMARY KEY NOT NULL,
  name TEXT NOT NULL,
  token_hash TEXT NOT NULL,
  best INTEGER CHECK (best IS NULL OR best >= 0)
);
CREATE INDEX IF NOT EXISTS players_by_best ON players(best DESC, name_key);
)sql";

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  throw StoreError(what + ": " + sqlite3_errmsg(db), false);
}

// A prepared statement, reset and unbound when a use of it ends.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
      Fail(db, "preparing a statement failed");
    }
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() { return stmt_; }
  sqlite3* db() { return db_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Use {
 public:
  explicit Use(Statement& s) : s_(s) {}
  ~Use() {
    sqlite3_reset(s_.get());
    sqlite3_clear_bindings(s_.get());
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

  Use& Bind(int index, const std::string& text) {
    Check(sqlite3_bind_text(s_.get(), index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Use& Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(s_.get(), index, value));
    return *this;
  }
  // True while there is a row; throws on any error.
  bool Step() {
    const int rc = sqlite3_step(s_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(s_.db(), "a query failed");
  }
  std::string Text(int column) {
    const auto* p = sqlite3_column_text(s_.get(), column);
    return p ? std::string(reinterpret_cast<const char*>(p)) : std::string();
  }
  std::int64_t Int(int column) { return sqlite3_column_int64(s_.get(), column); }
  bool IsNull(int column) { return sqlite3_column_type(s_.get(), column) == SQLITE_NULL; }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) Fail(s_.db(), "binding a value failed");
  }
  Statement& s_;
};

void Exec(sqlite3* db, const char* sql, const std::string& what) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, what);
}

// BEGIN IMMEDIATE takes the write lock at once, so another process on the same file
// cannot slip a write between our check and our update.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) { Exec(db, "BEGIN IMMEDIATE", "starting a write failed"); }
  ~Transaction() {
    if (!committed_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    Exec(db_, "COMMIT", "committing a write failed");
    committed_ = true;
  }

 private:
  sqlite3* db_;
  bool committed_ = false;
};

}  // namespace

struct SqliteStore::Statements {
  explicit Statements(sqlite3* db)
      : insert(db,
               "INSERT INTO players(name_key, name, token_hash, best) VALUES(?1, ?2, ?3, NULL) "
               "ON CONFLICT(name_key) DO NOTHING"),
        player(db, "SELECT name, token_hash, best FROM players WHERE name_key = ?1"),
        raise(db, "UPDATE players SET best = ?2 WHERE name_key = ?1"),
        countAbove(db, "SELECT COUNT(*) FROM players WHERE best > ?1"),
        top(db,
            "SELECT name, best FROM players WHERE best IS NOT NULL "
            "ORDER BY best DESC, name_key ASC LIMIT ?1") {}
  Statement insert, player, raise, countAbove, top;
};

SqliteStore::SqliteStore(const std::string& path) {
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw StoreError("cannot open the database " + path + ": " + why, true);
  }
  try {
    sqlite3_busy_timeout(db_, 5000);
    Exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;",
         path + " is not a usable leaderboard database");
    Exec(db_, kSchema, path + " is not a usable leaderboard database");
    statements_ = std::make_unique<Statements>(db_);
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

SqliteStore::~SqliteStore() {
  statements_.reset();
  sqlite3_close(db_);
}

void SqliteStore::Ping() {
  std::lock_guard lock(mutex_);
  Use q(statements_->countAbove);
  q.Bind(1, std::int64_t{0}).Step();
}

bool SqliteStore::Register(const std::string& key, const std::string& name,
                           const std::string& tokenHash) {
  std::lock_guard lock(mutex_);
  Use q(statements_->insert);
  q.Bind(1, key).Bind(2, name).Bind(3, tokenHash).Step();
  return sqlite3_changes(db_) == 1;
}

std::int64_t SqliteStore::CountAbove(std::int64_t best) {
  Use q(statements_->countAbove);
  q.Bind(1, best).Step();
  return q.Int(0);
}

std::optional<SubmitOutcome> SqliteStore::Submit(const std::string& key,
                                                 const std::string& tokenHash,
                                                 std::int64_t score) {
  std::lock_guard lock(mutex_);
  Transaction tx(db_);
  SubmitOutcome out;
  std::optional<std::int64_t> best;
  {
    Use q(statements_->player);
    if (!q.Bind(1, key).Step() || !SameDigest(q.Text(1), tokenHash)) return std::nullopt;
    out.name = q.Text(0);
    if (!q.IsNull(2)) best = q.Int(2);
  }
  out.improved = !best || score > *best;
  out.best = out.improved ? score : *best;
  if (out.improved) {
    Use q(statements_->raise);
    q.Bind(1, key).Bind(2, score).Step();
  }
  out.rank = CountAbove(out.best) + 1;
  tx.Commit();
  return out;
}

std::vector<BoardEntry> SqliteStore::Top(int limit) {
  std::lock_guard lock(mutex_);
  std::vector<BoardEntry> rows;
  Use q(statements_->top);
  q.Bind(1, std::int64_t{limit});
  while (q.Step()) rows.push_back(BoardEntry{0, q.Text(0), q.Int(1)});
  AssignRanks(rows);
  return rows;
}

std::optional<RankReply> SqliteStore::Rank(const std::string& key) {
  std::lock_guard lock(mutex_);
  RankReply reply;
  {
    Use q(statements_->player);
    if (!q.Bind(1, key).Step()) return std::nullopt;
    reply.name = q.Text(0);
    if (!q.IsNull(2)) reply.best = q.Int(2);
  }
  if (reply.best) reply.rank = CountAbove(*reply.best) + 1;
  return reply;
}

}  // namespace nf::lb
