// PreferenceStore: opening, checking and moving aside the SQLite database, and
// the reads and writes through statements prepared once.
#include "platform/preference_store.hpp"

#include "platform/mapped_log_vfs.hpp"
#include "platform/sqlite_memory.hpp"
#include "platform/store_journal.hpp"

#include <sqlite3.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace nf {
namespace {

namespace fs = std::filesystem;

// The table below, which every usable file takes; kStartLog, made at open
// from the file's own header (PrepareStartLog); and the statements by row id
// (kRowidSql), which a table without row ids would refuse.
enum StatementId {
  kGetInt, kGetText, kHasKey, kUpdateInt, kUpdateText, kSetInt, kSetText, kDelete, kBegin, kCommit, kRollback,
  kStartLog, kRowidOf, kUpdateIntAt, kUpdateTextAt, kStatementIdCount
};

// The NULL column of the other kind is what makes a key hold one value at a time.
constexpr const char* kStatementSql[] = {
    "SELECT int_value FROM preferences WHERE key = ?1 AND int_value IS NOT NULL",
    "SELECT text_value FROM preferences WHERE key = ?1 AND text_value IS NOT NULL",
    "SELECT 1 FROM preferences WHERE key = ?1",
    "UPDATE preferences SET int_value = ?2, text_value = NULL WHERE key = ?1",
    "UPDATE preferences SET int_value = NULL, text_value = ?2 WHERE key = ?1",
    "INSERT INTO preferences(key, int_value, text_value) VALUES(?1, ?2, NULL) "
    "ON CONFLICT(key) DO UPDATE SET int_value = excluded.int_value, text_value = NULL",
    "INSERT INTO preferences(key, int_value, text_value) VALUES(?1, NULL, ?2) "
    "ON CONFLICT(key) DO UPDATE SET int_value = NULL, text_value = excluded.text_value",
    "DELETE FROM preferences WHERE key = ?1",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
};
static_assert(sizeof(kStatementSql) / sizeof(kStatementSql[0]) == kStartLog);

// A write to a row whose id is known goes straight to it in the table,
// without the search of the key's index.
constexpr int kFirstRowidStatement = kRowidOf;
constexpr const char* kRowidSql[] = {
    "SELECT rowid FROM preferences WHERE key = ?1",
    "UPDATE preferences SET int_value = ?2, text_value = NULL WHERE rowid = ?1",
    "UPDATE preferences SET int_value = NULL, text_value = ?2 WHERE rowid = ?1",
};
static_assert(kFirstRowidStatement + sizeof(kRowidSql) / sizeof(kRowidSql[0]) == kStatementIdCount);

constexpr const char* kCreateTableSql =
    "CREATE TABLE IF NOT EXISTS preferences(key TEXT PRIMARY KEY, int_value INTEGER, text_value TEXT)";

// Connection settings are not stored in the file (locking, and the journal's
// in store_journal.hpp), so they are applied on every open, locking first.
// The exclusive locking mode, set before the first WAL access,
// keeps the lock from the first write to the close: no lock calls and no
// shared-memory index per commit, and no second writer ever.
constexpr const char* kConnectionSql[] = {
    "PRAGMA locking_mode=EXCLUSIVE",
    // Only a new database takes it: a commit writes one page of the log, and
    // a small page is a small write.
    "PRAGMA page_size=1024",
};

// Takes the write lock at open, so that a second game on the folder is
// refused before it shows anything, never halfway through a game.
constexpr const char* kTakeLockSql = "BEGIN IMMEDIATE; COMMIT";

void SetError(std::string* error, std::string message) {
  if (error != nullptr) *error = std::move(message);
}

// A default string_view has a null data pointer, which SQLite would bind as
// NULL: an empty key would then never match itself.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
  const char* data = text.data() != nullptr ? text.data() : "";
  sqlite3_bind_text(statement, index, data, static_cast<int>(text.size()), SQLITE_STATIC);
}

// Unbinds on scope exit, since the bound text is borrowed (SQLITE_STATIC) and
// must not outlive the caller's string.
class StatementUse {
 public:
  StatementUse(sqlite3_stmt* statement, std::string_view key) : statement_(statement) {
    BindText(statement_, 1, key);
  }
  StatementUse(sqlite3_stmt* statement, int64_t rowid) : statement_(statement) {
    sqlite3_bind_int64(statement_, 1, rowid);
  }
  ~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  // True when the statement ran to its end (a write that took).
  bool Done() { return sqlite3_step(statement_) == SQLITE_DONE; }
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
};

// The value of a write, bound as ?2 of every statement that stores one.
struct StoredValue {
  bool isText;
  std::string_view text;
  int64_t number;
};

bool RunWithValue(StatementUse& use, const StoredValue& value) {
  if (value.isText) {
    BindText(use.get(), 2, value.text);
  } else {
    sqlite3_bind_int64(use.get(), 2, value.number);
  }
  return use.Done();
}

// Codes that mean the file is not a preference database we can use, as
// opposed to a folder or disk that refuses us.
bool IsUnreadable(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
         primary == SQLITE_FORMAT;
}

bool PathExists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

const char* kCompanionSuffixes[] = {"-wal", "-shm"};

// "<path>.corrupt-<seconds>", then "-1", "-2"... so an earlier moved-aside
// file (or its log) is never overwritten.
std::string FreeAsideName(const std::string& path) {
  const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string candidate = base;
  for (int n = 1;; ++n) {
    bool taken = PathExists(candidate);
    for (const char* suffix : kCompanionSuffixes) taken = taken || PathExists(candidate + suffix);
    if (!taken) return candidate;
    candidate = base + "-" + std::to_string(n);
  }
}

// The log must move with its database: left behind, SQLite would replay a
// valid old log into the fresh file.
bool MoveAside(const std::string& path, std::string* aside, std::string* error) {
  *aside = FreeAsideName(path);
  if (std::rename(path.c_str(), aside->c_str()) != 0) {
    SetError(error, "Cannot move the unreadable preference database '" + path + "' aside: " +
                        std::strerror(errno) + ".");
    return false;
  }
  for (const char* suffix : kCompanionSuffixes) {
    const std::string from = path + suffix;
    if (!PathExists(from)) continue;
    if (std::rename(from.c_str(), (*aside + suffix).c_str()) != 0) {
      SetError(error, "Cannot move '" + from + "' aside: " + std::strerror(errno) + ".");
      return false;
    }
  }
  return true;
}

// Less room than a few pages of the log: no commit could go through.
bool DiskIsFull(const std::string& path) {
  struct statvfs disk {};
  const std::string folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path().string() : ".";
  if (statvfs(folder.c_str(), &disk) != 0) return false;
  return static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < 64 * 1024;
}

std::string ParentDir(const std::string& path) {
  const std::string parent = fs::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

}  // namespace

// One attempt at opening: owns the handle until a store takes it, so every
// early return closes what was opened.
class PreferenceConnection {
  static_assert(PreferenceStore::kStatementCount == kStatementIdCount, "one prepared statement per table row");

 public:
  enum class Outcome { kOpened, kUnreadable, kFailed };

  explicit PreferenceConnection(std::string path) : path_(std::move(path)) {}
  ~PreferenceConnection() { Close(); }
  PreferenceConnection(const PreferenceConnection&) = delete;
  PreferenceConnection& operator=(const PreferenceConnection&) = delete;

  // Looks at an existing file through a read-only connection that never
  // checkpoints, so a file we reject is moved aside exactly as we found it,
  // log included (a read-write connection would fold or truncate the log on
  // close). Other trouble, such as a lock or a disk error, is left for Open
  // to report.
  bool FileIsUnreadable() {
    if (!PathExists(path_)) return false;
    if (EmptyWithoutLog()) return true;
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (rc == SQLITE_OK) rc = QuickCheck();
    bool has_table = false;
    if (rc == SQLITE_OK) rc = FindTable(&has_table);
    if (rc == SQLITE_OK && has_table) rc = PrepareStatements();
    Close();
    return IsUnreadable(rc);
  }

  Outcome Open() {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const char* vfs = kStoreMapsItsLog ? MappedLogVfsName() : nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db_, flags, vfs) != SQLITE_OK) return Fail();
    if (sqlite3_db_readonly(db_, "main") == 1) {
      message_ = "The preference database '" + path_ + "' cannot be written.";
      return Outcome::kFailed;
    }
    // A frame never waits on the store: a lock held elsewhere is an answer.
    sqlite3_busy_timeout(db_, 0);
    int rc = SQLITE_OK;
    for (const char* sql : kConnectionSql) {
      if (rc == SQLITE_OK) rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    }
    for (const char* sql : kStoreJournalSql) {
      if (rc == SQLITE_OK) rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kTakeLockSql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kCreateTableSql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = PrepareStatements();
    if (rc == SQLITE_OK) rc = PrepareStartLog();
    if (rc == SQLITE_OK) PrepareRowidStatements();
    if (rc == SQLITE_OK) return Outcome::kOpened;
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
      message_ = "Another game is already using the data folder of '" + path_ +
                 "': close it first, or give this one its own folder with --data-dir.";
      return Outcome::kFailed;
    }
    const Outcome outcome = Fail();
    return IsUnreadable(rc) ? Outcome::kUnreadable : outcome;
  }

  std::unique_ptr<PreferenceStore> TakeStore() {
    std::unique_ptr<PreferenceStore> store(new PreferenceStore(path_, db_, statements_));
    db_ = nullptr;
    statements_.fill(nullptr);
    return store;
  }

  void Close() {
    for (sqlite3_stmt*& statement : statements_) {
      sqlite3_finalize(statement);
      statement = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  const std::string& Message() const { return message_; }

 private:
  // SQLite takes an empty file for an empty database, but the store never
  // leaves one: its first commit writes the table. Empty with no log to
  // replay, the file lost what it held (a cut copy, a full disk at the
  // wrong moment), so it is kept aside and said, never silently reused. A
  // new store's pages may all still be in its log, which makes it sound.
  bool EmptyWithoutLog() const {
    std::error_code ec;
    if (fs::file_size(path_, ec) != 0 || ec) return false;
    const auto log = fs::file_size(path_ + "-wal", ec);
    return ec || log == 0;
  }

  // A damaged page shows up either as an error code or as rows of findings.
  int QuickCheck() {
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
      rc = sqlite3_step(check);
      const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
      if (rc == SQLITE_ROW) {
        rc = verdict != nullptr && std::strcmp(reinterpret_cast<const char*>(verdict), "ok") == 0
                 ? SQLITE_OK
                 : SQLITE_CORRUPT;
      }
    }
    sqlite3_finalize(check);
    return rc;
  }

  // Preparing every statement is also the schema check: a missing column or
  // a key without its primary key fails here, before any value is touched.
  int PrepareStatements() {
    int rc = SQLITE_OK;
    for (int i = 0; rc == SQLITE_OK && i < kStartLog; ++i) {
      rc = sqlite3_prepare_v3(db_, kStatementSql[i], -1, SQLITE_PREPARE_PERSISTENT, &statements_[i], nullptr);
    }
    return rc;
  }

  // A commit that changes nothing: the header's user version written back
  // as it is, the value fixed in the statement since a pragma takes no
  // parameters (and nothing else writes it while the store is open).
  int PrepareStartLog() {
    sqlite3_stmt* read = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &read, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(read) == SQLITE_ROW ? SQLITE_OK : sqlite3_errcode(db_);
    const std::string sql = "PRAGMA user_version=" + std::to_string(rc == SQLITE_OK ? sqlite3_column_int(read, 0) : 0);
    sqlite3_finalize(read);
    if (rc == SQLITE_OK) {
      rc = sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statements_[kStartLog], nullptr);
    }
    return rc;
  }

  // All or none: without them every write goes by its key.
  void PrepareRowidStatements() {
    int rc = SQLITE_OK;
    for (int i = kFirstRowidStatement; rc == SQLITE_OK && i < kStatementIdCount; ++i) {
      rc = sqlite3_prepare_v3(db_, kRowidSql[i - kFirstRowidStatement], -1, SQLITE_PREPARE_PERSISTENT,
                              &statements_[static_cast<std::size_t>(i)], nullptr);
    }
    if (rc == SQLITE_OK) return;
    for (int i = kFirstRowidStatement; i < kStatementIdCount; ++i) {
      sqlite3_finalize(statements_[static_cast<std::size_t>(i)]);
      statements_[static_cast<std::size_t>(i)] = nullptr;
    }
  }

  int FindTable(bool* found) {
    sqlite3_stmt* query = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'preferences'",
                                -1, &query, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(query);
    *found = rc == SQLITE_ROW;
    sqlite3_finalize(query);
    return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  Outcome Fail() {
    // SQLite says "disk I/O error" when it is the space that ran out.
    const std::string reason = DiskIsFull(path_)          ? "the disk is full; free some space and start again"
                               : db_ != nullptr ? sqlite3_errmsg(db_)
                                                : "out of memory";
    message_ = "Cannot open the preference database '" + path_ + "': " + reason + ".";
    return Outcome::kFailed;
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  PreferenceStore::Statements statements_{};
  std::string message_;
};

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& path, std::string* error) {
  // SQLite's count of its own memory takes a lock and a tally on every
  // allocation, a tenth of a commit's work, and nothing reads it. Like the
  // allocator it can only be set before SQLite starts.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  InstallSqliteMemory();
  if (!EnsureWritableDir(ParentDir(path), error)) return nullptr;
  auto connection = std::make_unique<PreferenceConnection>(path);
  PreferenceConnection::Outcome outcome = PreferenceConnection::Outcome::kUnreadable;
  if (!connection->FileIsUnreadable()) outcome = connection->Open();
  if (outcome == PreferenceConnection::Outcome::kUnreadable) {
    connection->Close();
    std::string aside;
    if (!MoveAside(path, &aside, error)) return nullptr;
    std::fprintf(stderr, "Preference database '%s' could not be read; moved it to '%s' and started a fresh one.\n",
                 path.c_str(), aside.c_str());
    connection = std::make_unique<PreferenceConnection>(path);
    outcome = connection->Open();
  }
  if (outcome != PreferenceConnection::Outcome::kOpened) {
    SetError(error, connection->Message());
    return nullptr;
  }
  return connection->TakeStore();
}

bool PreferenceStore::EnsureWritableDir(const std::string& dir, std::string* error) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  std::error_code is_dir_ec;
  if (ec || !fs::is_directory(dir, is_dir_ec)) {
    const std::string reason = ec ? ec.message() : "it is not a folder";
    SetError(error, "Cannot create the data folder '" + dir + "': " + reason + ".");
    return false;
  }
  // Permission bits say nothing for root or a read-only mount: only a real
  // file proves the folder takes writes.
  std::string probe = dir + "/.numfall-write-probe-XXXXXX";
  const int fd = mkstemp(probe.data());
  if (fd < 0) {
    SetError(error, "The data folder '" + dir + "' cannot be written: " + std::strerror(errno) + ".");
    return false;
  }
  close(fd);
  unlink(probe.c_str());
  return true;
}

// Room for the keys a game writes in one frame, so a steady frame's writes
// take no memory.
constexpr std::size_t kPendingRoom = 64;

PreferenceStore::PreferenceStore(std::string path, sqlite3* db, const Statements& statements)
    : path_(std::move(path)), db_(db), statements_(statements), staged_(kPendingRoom) {
  pending_.reserve(kPendingRoom);
  sqlite3_wal_hook(db_, &PreferenceStore::OnCommit, this);
  StartLog();
  // Made now, not at the first commit: starting a thread mid-game would take
  // memory in a frame of play.
  if constexpr (kStoreHasWriteAheadLog) worker_ = std::thread([this] { RunWorker(); });
}

// SQLite tells the log's size after each commit, on the thread that commits.
int PreferenceStore::OnCommit(void* store, sqlite3*, const char*, int pages) {
  static_cast<PreferenceStore*>(store)->logPages_.store(pages, std::memory_order_relaxed);
  return SQLITE_OK;
}

// Waking a sleeping thread costs the waker a system call, on a virtual
// machine 10-15 us: more than the commit it hands over. So while frames hand
// commits over, the worker looks for one every kPollInterval by itself, and
// only after kIdlePolls without one does it sleep until woken.
constexpr auto kPollInterval = std::chrono::microseconds(1000);
constexpr int kIdlePolls = 1000;

// One job at a time, since there is one connection: a frame's commit, and
// after it the fold of a log that has grown past its bound. The commit is
// marked done before the fold starts, so the frame's end never waits for a
// fold.
void PreferenceStore::RunWorker() {
  std::unique_lock<std::mutex> lock(workerMutex_);
  int idlePolls = 0;
  for (;;) {
    const auto hasJob = [this] { return commitWanted_ || checkpointWanted_ || stopWorker_; };
    if (!hasJob() && idlePolls < kIdlePolls) {
      ++idlePolls;
      lock.unlock();
      std::this_thread::sleep_for(kPollInterval);
      lock.lock();
      continue;
    }
    workerAsleep_ = true;
    workerWake_.wait(lock, hasJob);
    workerAsleep_ = false;
    idlePolls = 0;
    if (stopWorker_) return;
    if (commitWanted_) {
      commitWanted_ = false;
      lock.unlock();
      CommitStaged();
      lock.lock();
      CommitDoneLocked();
      continue;
    }
    checkpointWanted_ = false;
    lock.unlock();
    const int rc = FoldLog();
    lock.lock();
    if (rc == SQLITE_OK) ++backgroundCheckpoints_;
    checkpointRunning_ = false;
    workerWake_.notify_all();
  }
}

void PreferenceStore::WantCheckpointLocked() {
  if (checkpointRunning_) return;
  checkpointRunning_ = true;
  checkpointWanted_ = true;
  // The next commit tells the size anew; until then the log counts as folded.
  logPages_.store(0, std::memory_order_relaxed);
}

void PreferenceStore::StartBackgroundCheckpoint() {
  std::lock_guard<std::mutex> lock(workerMutex_);
  WantCheckpointLocked();
  workerWake_.notify_all();
}

// A commit the worker has not picked up yet is taken back and made here: the
// frame's end never waits for the worker to come round.
void PreferenceStore::CommitIfNotPickedUp() {
  {
    std::lock_guard<std::mutex> lock(workerMutex_);
    // During a fold the connection is the worker's: the commit follows it.
    if (!commitWanted_ || checkpointRunning_) return;
    commitWanted_ = false;
  }
  CommitStaged();
  std::lock_guard<std::mutex> lock(workerMutex_);
  CommitDoneLocked();
}

// Whoever made the frame's commit: the frame's end may go on, and a log
// grown past its bound is folded next.
void PreferenceStore::CommitDoneLocked() {
  commitRunning_ = false;
  if (LogPages() >= kLogCheckpointPages) WantCheckpointLocked();
  workerWake_.notify_all();
}

// The clock is read only when there is something to wait for.
template <typename Done>
void PreferenceStore::WaitUntil(Done done) const {
  std::unique_lock<std::mutex> lock(workerMutex_);
  if (done()) return;
  const auto start = std::chrono::steady_clock::now();
  workerWake_.wait(lock, done);
  commitStats_.waitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PreferenceStore::WaitForWorker() const {
  WaitUntil([this] { return !commitRunning_ && !checkpointRunning_; });
}

// A key is read from the database the first time the game asks for it, and
// its slot (with a value or without) answers every later ask: the store
// holds only the keys the game knows, however many rows a table has grown.
// This process is the only writer, so a slot never goes stale. A read that
// fails is not remembered (null), so the next ask tries again rather than
// taking a stored value for a missing one.
const PreferenceStore::CachedValue* PreferenceStore::Find(std::string_view key) const {
  if (auto it = cache_.find(key); it != cache_.end()) return &it->second;
  WaitForWorker();
  CachedValue slot;
  if (!ReadRow(key, slot)) return nullptr;
  return &cache_.emplace(std::string(key), std::move(slot)).first->second;
}

// A write replaces whatever the row holds, so its slot needs no read.
PreferenceStore::Cache::value_type& PreferenceStore::CacheSlot(std::string_view key) {
  // Only a key the game has not asked for before allocates.
  if (auto it = cache_.find(key); it != cache_.end()) return *it;
  CachedValue slot;
  slot.present = false;
  return *cache_.emplace(std::string(key), std::move(slot)).first;
}

bool PreferenceStore::ReadRow(std::string_view key, CachedValue& slot) const {
  slot.present = false;
  StatementUse number(statements_[kGetInt], key);
  int rc = sqlite3_step(number.get());
  if (rc == SQLITE_ROW) {
    slot.present = true;
    slot.number = sqlite3_column_int64(number.get(), 0);
    slot.rowid = RowidOf(key);
    return true;
  }
  if (rc != SQLITE_DONE) return false;
  StatementUse text(statements_[kGetText], key);
  rc = sqlite3_step(text.get());
  if (rc == SQLITE_ROW) {
    slot.present = true;
    slot.isText = true;
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(text.get(), 0));
    if (chars) slot.text.assign(chars, static_cast<std::size_t>(sqlite3_column_bytes(text.get(), 0)));
    slot.rowid = RowidOf(key);
    return true;
  }
  return rc == SQLITE_DONE;
}

// 0 when the row is missing or the table has no row ids.
int64_t PreferenceStore::RowidOf(std::string_view key) const {
  if (statements_[kRowidOf] == nullptr) return 0;
  StatementUse query(statements_[kRowidOf], key);
  return sqlite3_step(query.get()) == SQLITE_ROW ? sqlite3_column_int64(query.get(), 0) : 0;
}


PreferenceStore::~PreferenceStore() {
  WaitForCommit();
  {
    std::unique_lock<std::mutex> lock(workerMutex_);
    workerWake_.wait(lock, [this] { return !commitRunning_ && !checkpointRunning_; });
    stopWorker_ = true;
    workerWake_.notify_all();
  }
  if (worker_.joinable()) worker_.join();
  CommitPending();
  // The last fold leaves no log to reuse: SQLite removes its file on close.
  ReportFold(sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr));
  for (sqlite3_stmt* statement : statements_) sqlite3_finalize(statement);
  sqlite3_close_v2(db_);
}

int PreferenceStore::GetInt(std::string_view key, int fallback) const {
  const int64_t value = GetInt64(key, fallback);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void PreferenceStore::SetInt(std::string_view key, int value) { SetInt64(key, value); }

int64_t PreferenceStore::GetInt64(std::string_view key, int64_t fallback) const {
  const CachedValue* slot = Find(key);
  return slot && slot->present && !slot->isText ? slot->number : fallback;
}

void PreferenceStore::SetInt64(std::string_view key, int64_t value) {
  Cache::value_type& entry = CacheSlot(key);
  CachedValue& slot = entry.second;
  slot.present = true;
  slot.isText = false;
  slot.number = value;
  slot.text.clear();
  Changed(entry);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
  const CachedValue* slot = Find(key);
  return slot && slot->present && slot->isText ? slot->text : std::string(fallback);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
  Cache::value_type& entry = CacheSlot(key);
  CachedValue& slot = entry.second;
  slot.present = true;
  slot.isText = true;
  slot.number = 0;
  slot.text.assign(value.data() != nullptr ? value.data() : "", value.size());
  Changed(entry);
}

bool PreferenceStore::HasKey(std::string_view key) const {
  const CachedValue* slot = Find(key);
  return slot && slot->present;
}

// Reading the key makes its slot: a value stored before stays, a missing one
// leaves an empty slot for the first write.
void PreferenceStore::ReserveKey(std::string_view key) {
  if (!Find(key)) CacheSlot(key);
}

// A deleted key keeps its slot, empty, until its delete is committed. A key
// whose read failed is deleted all the same.
void PreferenceStore::DeleteKey(std::string_view key) {
  const CachedValue* known = Find(key);
  if (known && !known->present) return;
  Cache::value_type& entry = CacheSlot(key);
  entry.second.present = false;
  // Forgotten at once: the id may go to the next row inserted.
  entry.second.rowid = 0;
  entry.second.isText = false;
  entry.second.number = 0;
  entry.second.text.clear();
  Changed(entry);
}

void PreferenceStore::Checkpoint() {
  WaitForCommit();
  WaitForWorker();
  CommitPending();
  // A log holding only the store's own first commit has nothing to fold:
  // folding it would cost three waits for the disk and begin the log again
  // the same way (every scene load asks, two of them before the first frame).
  if (LogHoldsOnlyItsStart()) return;
  ReportFold(FoldLog());
}

bool PreferenceStore::LogHoldsOnlyItsStart() const {
  return logHoldsOnlyItsStart_.load(std::memory_order_relaxed) && LogPages() == 1;
}

// RESTART rather than TRUNCATE: the next log is written over this one from
// its start, in the room already reserved for it.
int PreferenceStore::FoldLog() {
  const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    folds_.fetch_add(1, std::memory_order_relaxed);
    StartLog();
  }
  return rc;
}

// The first commit into a folded log writes the log's header and syncs it to
// the disk, so that a power cut can never mix old frames with new ones: a
// wait for the disk. The store makes that commit itself, at open and right
// after each fold, so that it never falls in a frame. If it fails (a full
// disk), the next write begins the log instead.
void PreferenceStore::StartLog() {
  if constexpr (kStoreHasWriteAheadLog) {
    // Any later commit adds its pages to the one page of this one.
    const bool started = RunStatement(kStartLog);
    logHoldsOnlyItsStart_.store(started && LogPages() == 1, std::memory_order_relaxed);
  }
}

void PreferenceStore::ReportFold(int rc) const {
  if (rc == SQLITE_OK) return;
  std::fprintf(stderr, "Preference database '%s' checkpoint failed: %s.\n", path_.c_str(), sqlite3_errstr(rc));
}

// The previous frame's commit is done before this frame writes: its writes
// never race it.
void PreferenceStore::BeginBatch() {
  WaitForCommit();
  batching_ = true;
}

void PreferenceStore::EndBatch() {
  batching_ = false;
  WaitForCommit();
  // Without threads (the browser) the commit is made here; the log's fold
  // then follows the commit on the worker.
  if (!kStoreHasWriteAheadLog) {
    CommitPending();
  } else if (!pending_.empty()) {
    HandOffCommit();
    return;
  }
  if (LogPages() >= kLogCheckpointPages) StartBackgroundCheckpoint();
}

void PreferenceStore::WaitForCommit() {
  if (!commitHandedOff_) return;
  const auto start = std::chrono::steady_clock::now();
  CommitIfNotPickedUp();
  commitStats_.mainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Not for a fold the worker may have gone on to.
  WaitUntil([this] { return !commitRunning_; });
  commitHandedOff_ = false;
  const auto settle = std::chrono::steady_clock::now();
  SettleStaged();
  commitStats_.mainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - settle).count();
}

bool PreferenceStore::Flush() {
  WaitForCommit();
  WaitForWorker();
  return CommitPending();
}

void PreferenceStore::Changed(Cache::value_type& entry) {
  if (!entry.second.pending) {
    entry.second.pending = true;
    pending_.push_back(&entry);
  }
  if (batching_) return;
  WaitForCommit();
  WaitForWorker();
  CommitPending();
}

// On the main thread, from start to end, with the worker idle.
bool PreferenceStore::CommitPending() {
  if (pending_.empty()) return true;
  const auto start = std::chrono::steady_clock::now();
  StagePending();
  CommitStaged();
  const bool ok = SettleStaged();
  commitStats_.mainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ok;
}

// The worker is idle (the frame's end made sure), and while frames go on it
// is awake: no wait, and no wake-up.
void PreferenceStore::HandOffCommit() {
  const auto start = std::chrono::steady_clock::now();
  StagePending();
  bool asleep = false;
  {
    std::lock_guard<std::mutex> lock(workerMutex_);
    commitWanted_ = true;
    commitRunning_ = true;
    asleep = workerAsleep_;
  }
  if (asleep) workerWake_.notify_all();
  commitHandedOff_ = true;
  commitStats_.mainSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A write made from here on marks its slot pending anew, with a value the
// commit under way does not hold. A text assigned into a slot used before
// takes no memory.
void PreferenceStore::StagePending() {
  if (staged_.size() < pending_.size()) staged_.resize(pending_.size());
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    Cache::value_type& entry = *pending_[i];
    CachedValue& slot = entry.second;
    StagedWrite& write = staged_[i];
    write.entry = &entry;
    write.present = slot.present;
    write.isText = slot.isText;
    write.rowid = slot.rowid;
    write.number = slot.number;
    write.text.assign(slot.text);
    slot.pending = false;
  }
  stagedCount_ = pending_.size();
  pending_.clear();
}

// All staged writes in one transaction, or none: a commit that fails half
// way leaves every one of them to be tried again as a whole. Touches only
// the connection and the staged writes, so it may run on the worker.
void PreferenceStore::CommitStaged() {
  const auto start = std::chrono::steady_clock::now();
  // A lone write is a transaction of its own, which saves SQLite two
  // statements in the commit of nearly every frame that writes.
  const bool lone = stagedCount_ == 1;
  bool ok = lone || RunStatement(kBegin);
  for (std::size_t i = 0; ok && i < stagedCount_; ++i) ok = WriteStaged(staged_[i]);
  if (ok && !lone) ok = RunStatement(kCommit);
  if (!ok) {
    stagedError_ = sqlite3_errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) RunStatement(kRollback);
  } else {
    // Asked once a new row is stored for good: an id read before the commit
    // could be rolled back and given to another key.
    for (std::size_t i = 0; i < stagedCount_; ++i) {
      StagedWrite& write = staged_[i];
      if (write.present && write.rowid == 0) write.rowid = RowidOf(write.entry->first);
    }
  }
  stagedOk_ = ok;
  stagedSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A slot written again since it was staged keeps its newer value pending
// and learns nothing from this commit (a delete since then has freed the id).
bool PreferenceStore::SettleStaged() {
  ++commitStats_.commits;
  commitStats_.seconds += stagedSeconds_;
  for (std::size_t i = 0; i < stagedCount_; ++i) {
    const StagedWrite& write = staged_[i];
    CachedValue& slot = write.entry->second;
    if (slot.pending) continue;
    if (stagedOk_) {
      if (slot.present && slot.rowid == 0) slot.rowid = write.rowid;
    } else {
      slot.pending = true;
      pending_.push_back(write.entry);
    }
  }
  stagedCount_ = 0;
  if (!stagedOk_) {
    if (!savingFails_) {
      std::fprintf(stderr, "Could not save progress to '%s' (%s); it is kept and saved again as soon as it can be.\n",
                   path_.c_str(), stagedError_.c_str());
    }
    savingFails_ = true;
    return false;
  }
  if (savingFails_) std::fprintf(stderr, "Progress is saved to '%s' again.\n", path_.c_str());
  savingFails_ = false;
  return true;
}

// A row that is there already is changed in place, by its id when the store
// knows it, else by its key: an insert that meets its key (the upsert) would
// first look for a new row's place and build the row it then throws away.
bool PreferenceStore::WriteStaged(const StagedWrite& write) {
  const std::string& key = write.entry->first;
  if (!write.present) return StatementUse(statements_[kDelete], key).Done();
  const StoredValue value{write.isText, write.text, write.number};
  if (write.rowid != 0 && statements_[kUpdateIntAt] != nullptr) {
    StatementUse at(statements_[write.isText ? kUpdateTextAt : kUpdateIntAt], write.rowid);
    if (!RunWithValue(at, value)) return false;
    if (sqlite3_changes(db_) > 0) return true;
  }
  StatementUse update(statements_[write.isText ? kUpdateText : kUpdateInt], key);
  if (!RunWithValue(update, value)) return false;
  if (sqlite3_changes(db_) > 0) return true;
  StatementUse insert(statements_[write.isText ? kSetText : kSetInt], key);
  return RunWithValue(insert, value);
}

bool PreferenceStore::RunStatement(int id) {
  sqlite3_stmt* statement = statements_[static_cast<std::size_t>(id)];
  const bool done = sqlite3_step(statement) == SQLITE_DONE;
  sqlite3_reset(statement);
  return done;
}

}  // namespace nf
