// The SQLite store: WAL journal, prepared statements with bound parameters only, one
// immediate transaction around each check-then-write, and a table of counts that
// gives any rank in a few dozen row reads however large the board grows.
#include "service/sqlite_store.hpp"

#include <sqlite3.h>

#include <ctime>
#include <exception>
#include <future>

#include "protocol/endpoints.hpp"
#include "service/token_hash.hpp"

namespace nf::lb {

namespace {

constexpr const char* kPlayersSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  name_key TEXT PRIMARY KEY NOT NULL,
  name TEXT NOT NULL,
  token_hash TEXT NOT NULL,
  best INTEGER CHECK (best IS NULL OR best >= 0)
);
CREATE INDEX IF NOT EXISTS players_by_best ON players(best DESC, name_key);
CREATE TABLE IF NOT EXISTS health_probe(id INTEGER PRIMARY KEY, at INTEGER NOT NULL);
)sql";

// A rank is 1 + the players with a higher best. Counting them row by row costs a
// scan of the index as deep as the rank (43 ms for the last of 1M players), so the
// bests are also counted in buckets of hexadecimal digits: at level L, bucket
// best >> 4L holds every player whose best starts with those digits. The players
// above X are then, at each level, those in X's bucket's higher siblings (at most
// 15 rows): 14 levels cover every best up to 2^53 - 1. A trigger keeps the counts
// in the same transaction as the best they count, and leaves alone the levels where
// the old and the new best share a bucket (most of them, for a small raise). (The SQL spells these out: 4 bits
// a level, levels 0 to 13.)
constexpr int kDigitBits = 4;
constexpr int kCountLevels = 14;
static_assert((std::int64_t{1} << (kDigitBits * kCountLevels)) > kMaxScore);

constexpr const char* kCountsSchema = R"sql(
CREATE TABLE IF NOT EXISTS count_levels(level INTEGER PRIMARY KEY);
CREATE TABLE IF NOT EXISTS best_counts(
  level INTEGER NOT NULL,
  bucket INTEGER NOT NULL,
  players INTEGER NOT NULL,
  PRIMARY KEY(level, bucket)
) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS players_count_bests AFTER UPDATE OF best ON players
WHEN NEW.best IS NOT OLD.best
BEGIN
  UPDATE best_counts SET players = players - 1
    WHERE OLD.best IS NOT NULL
      AND (level, bucket) IN (SELECT level, OLD.best >> (4 * level) FROM count_levels
                              WHERE NEW.best IS NULL OR OLD.best >> (4 * level) != NEW.best >> (4 * level));
  INSERT INTO best_counts(level, bucket, players)
    SELECT level, NEW.best >> (4 * level), 1 FROM count_levels
    WHERE NEW.best IS NOT NULL AND (OLD.best IS NULL OR OLD.best >> (4 * level) != NEW.best >> (4 * level))
    ON CONFLICT(level, bucket) DO UPDATE SET players = players + 1;
END;
)sql";

// Counts the bests already on a board from before the counts table, once.
constexpr const char* kFillCounts = R"sql(
DELETE FROM count_levels;
WITH RECURSIVE l(level) AS (SELECT 0 UNION ALL SELECT level + 1 FROM l WHERE level < 13)
  INSERT INTO count_levels(level) SELECT level FROM l;
DELETE FROM best_counts;
INSERT INTO best_counts(level, bucket, players)
  SELECT l.level, p.best >> (4 * l.level), COUNT(*) FROM players p, count_levels l
  WHERE p.best IS NOT NULL GROUP BY l.level, p.best >> (4 * l.level);
PRAGMA user_version = 1;
)sql";
constexpr int kCountedVersion = 1;

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  // A file that cannot be written (read-only, or a full disk) is a store that cannot
  // take writes right now (503), not a fault of the server (500).
  const int rc = sqlite3_extended_errcode(db) & 0xFF;
  const bool unavailable = rc == SQLITE_READONLY || rc == SQLITE_FULL || rc == SQLITE_IOERR ||
                           rc == SQLITE_CANTOPEN || rc == SQLITE_BUSY;
  throw StoreError(what + ": " + sqlite3_errmsg(db), unavailable);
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
// cannot slip a write between our check and our update. A plain BEGIN on a reader
// holds one snapshot across the statements of one answer.
class Transaction {
 public:
  Transaction(sqlite3* db, const char* begin) : db_(db) { Exec(db, begin, "starting a transaction failed"); }
  ~Transaction() {
    if (!committed_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    Exec(db_, "COMMIT", "committing a transaction failed");
    committed_ = true;
  }

 private:
  sqlite3* db_;
  bool committed_ = false;
};

int UserVersion(sqlite3* db) {
  Statement s(db, "PRAGMA user_version");
  Use q(s);
  return q.Step() ? static_cast<int>(q.Int(0)) : 0;
}

// Tables, trigger and counts, in one transaction, unless the file cannot be written:
// then it is served as it stands.
void PrepareSchema(sqlite3* db, const std::string& path) {
  if (sqlite3_db_readonly(db, "main") == 1) return;
  const std::string unusable = path + " is not a usable leaderboard database";
  Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", unusable);
  Transaction tx(db, "BEGIN IMMEDIATE");
  Exec(db, kPlayersSchema, unusable);
  Exec(db, kCountsSchema, unusable);
  if (UserVersion(db) < kCountedVersion) Exec(db, kFillCounts, unusable);
  tx.Commit();
}

sqlite3* Open(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StoreError("cannot open the database " + path + ": " + why, true);
  }
  sqlite3_busy_timeout(db, 5000);
  return db;
}

}  // namespace

// One connection and its statements; the writer and every reader have one each.
class SqliteStore::Connection {
 public:
  Connection(const std::string& path, int flags) : db_(Open(path, flags)) {
    try {
      if (flags & SQLITE_OPEN_CREATE) PrepareSchema(db_, path);
      statements_ = std::make_unique<Statements>(db_);
    } catch (...) {
      sqlite3_close(db_);
      throw;
    }
  }
  ~Connection() {
    statements_.reset();
    sqlite3_close(db_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  bool Broken() const { return false; }
  sqlite3* db() { return db_; }

  struct Statements {
    explicit Statements(sqlite3* db)
        : insert(db,
                 "INSERT INTO players(name_key, name, token_hash, best) VALUES(?1, ?2, ?3, NULL) "
                 "ON CONFLICT(name_key) DO NOTHING"),
          player(db, "SELECT name, token_hash, best FROM players WHERE name_key = ?1"),
          raise(db, "UPDATE players SET best = ?2 WHERE name_key = ?1"),
          // CROSS JOIN keeps this order: a level, then its few buckets by the key.
          // Left to choose, the planner scans every bucket for each level.
          countAbove(db,
                     "SELECT COALESCE(SUM(c.players), 0) FROM count_levels l CROSS JOIN best_counts c "
                     "ON c.level = l.level AND c.bucket > (?1 >> (4 * l.level)) "
                     "AND c.bucket <= ((?1 >> (4 * l.level)) | 15)"),
          top(db,
              "SELECT name, best FROM players WHERE best IS NOT NULL "
              "ORDER BY best DESC, name_key ASC LIMIT ?1"),
          ping(db, "SELECT 1 FROM players LIMIT 1"),
          probe(db,
                "INSERT INTO health_probe(id, at) VALUES(1, ?1) "
                "ON CONFLICT(id) DO UPDATE SET at = excluded.at") {}
    Statement insert, player, raise, countAbove, top, ping, probe;
  };
  Statements& q() { return *statements_; }

  std::int64_t CountAbove(std::int64_t best) {
    Use q(statements_->countAbove);
    q.Bind(1, best).Step();
    return q.Int(0);
  }

 private:
  sqlite3* db_;
  std::unique_ptr<Statements> statements_;
};

SqliteStore::SqliteStore(const std::string& path)
    : writer_(std::make_unique<Connection>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)),
      readers_([path] { return std::make_unique<Connection>(path, SQLITE_OPEN_READONLY); }) {
  ConnectionPool<Connection>::Lease check(readers_);  // a file a reader cannot open fails now, not later
  if (sqlite3_db_readonly(writer_->db(), "main") == 0) {
    checkpointer_ = std::make_unique<WalCheckpointer>(writer_->db(), path);
  }
  submissions_ = std::make_unique<GroupCommit<PendingSubmit>>(
      [this](std::vector<PendingSubmit>& group) { SubmitGroup(group); });
}

SqliteStore::~SqliteStore() = default;

void SqliteStore::Ping() {
  ConnectionPool<Connection>::Lease c(readers_);
  Use q(c->q().ping);
  q.Step();
}

void SqliteStore::ProbeWrite() {
  std::lock_guard lock(writeMutex_);
  Transaction tx(writer_->db(), "BEGIN IMMEDIATE");
  Use q(writer_->q().probe);
  q.Bind(1, static_cast<std::int64_t>(time(nullptr))).Step();
  tx.Commit();
}

bool SqliteStore::Register(const std::string& key, const std::string& name,
                           const std::string& tokenHash) {
  std::lock_guard lock(writeMutex_);
  Use q(writer_->q().insert);
  q.Bind(1, key).Bind(2, name).Bind(3, tokenHash).Step();
  return sqlite3_changes(writer_->db()) == 1;
}

struct SqliteStore::PendingSubmit {
  std::string key;
  std::string tokenHash;
  std::int64_t score;
  SubmitDone done;
  std::optional<SubmitOutcome> outcome;
  std::exception_ptr error;
};

void SqliteStore::SubmitThen(const std::string& key, const std::string& tokenHash, std::int64_t score,
                             SubmitDone done) {
  submissions_->Add(PendingSubmit{key, tokenHash, score, std::move(done), std::nullopt, nullptr});
}

std::optional<SubmitOutcome> SqliteStore::Submit(const std::string& key, const std::string& tokenHash,
                                                 std::int64_t score) {
  std::promise<std::optional<SubmitOutcome>> answered;
  auto outcome = answered.get_future();
  SubmitThen(key, tokenHash, score, [&answered](std::optional<SubmitOutcome> o, std::exception_ptr error) {
    if (error) {
      answered.set_exception(error);
    } else {
      answered.set_value(std::move(o));
    }
  });
  return outcome.get();
}

// One transaction for the group, each submission checked and applied in turn, so
// that each sees the ones before it, as if they had come one by one. A failure
// fails them all: the rollback took every one back. Each is answered only once
// the commit has its write.
void SqliteStore::SubmitGroup(std::vector<PendingSubmit>& group) {
  try {
    std::lock_guard lock(writeMutex_);
    Transaction tx(writer_->db(), "BEGIN IMMEDIATE");
    for (PendingSubmit& p : group) p.outcome = SubmitInTransaction(p);
    tx.Commit();
  } catch (...) {
    for (PendingSubmit& p : group) {
      p.outcome.reset();
      p.error = std::current_exception();
    }
  }
  for (PendingSubmit& p : group) p.done(std::move(p.outcome), p.error);
}

std::optional<SubmitOutcome> SqliteStore::SubmitInTransaction(const PendingSubmit& p) {
  SubmitOutcome out;
  std::optional<std::int64_t> best;
  {
    Use q(writer_->q().player);
    if (!q.Bind(1, p.key).Step() || !SameDigest(q.Text(1), p.tokenHash)) return std::nullopt;
    out.name = q.Text(0);
    if (!q.IsNull(2)) best = q.Int(2);
  }
  out.improved = !best || p.score > *best;
  out.best = out.improved ? p.score : *best;
  if (out.improved) {
    Use q(writer_->q().raise);
    q.Bind(1, p.key).Bind(2, p.score).Step();
  }
  out.rank = writer_->CountAbove(out.best) + 1;
  return out;
}

std::vector<BoardEntry> SqliteStore::Top(int limit) {
  ConnectionPool<Connection>::Lease c(readers_);
  std::vector<BoardEntry> rows;
  Use q(c->q().top);
  q.Bind(1, std::int64_t{limit});
  while (q.Step()) rows.push_back(BoardEntry{0, q.Text(0), q.Int(1)});
  AssignRanks(rows);
  return rows;
}

std::optional<RankReply> SqliteStore::Rank(const std::string& key) {
  ConnectionPool<Connection>::Lease c(readers_);
  Transaction snapshot(c->db(), "BEGIN");
  RankReply reply;
  {
    Use q(c->q().player);
    if (!q.Bind(1, key).Step()) return std::nullopt;
    reply.name = q.Text(0);
    if (!q.IsNull(2)) reply.best = q.Int(2);
  }
  if (reply.best) reply.rank = c->CountAbove(*reply.best) + 1;
  snapshot.Commit();
  return reply;
}

}  // namespace nf::lb
