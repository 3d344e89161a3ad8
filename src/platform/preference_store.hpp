// PreferenceStore: the persistent key-value store of integers and strings,
// one SQLite database in WAL mode where every write is committed at once.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace nf {

// A key holds one value at a time: setting an integer clears a string stored
// under the same key and the other way round, so a read of the other kind
// gives its fallback. Used from one thread (the game's main thread).
//
// Reads are served from a copy of the keys the game has asked for, kept in
// memory and updated by every write, so the game may read a value every
// frame without touching SQLite. The store holds its database's lock from open to close: this
// process is the only writer, a second game on the same folder is refused at
// open, and a commit makes no lock calls.
//
// A write commits at once, or with the other writes of its frame while a
// frame batch is open. A write that cannot be committed (a full disk, a
// failing device) is not forgotten: the read copy keeps the new value and the
// store commits it again with the next write or flush until it succeeds.
//
// A frame's commit runs on the store's worker thread while the frame is
// drawn and shown; the frame's end waits for it (WaitForCommit), so no frame
// ends with its writes unstored. Until then the main thread leaves the
// connection to the worker: anything that needs SQLite waits first.
class PreferenceStore {
 public:
  // Opens (or creates) the database at `path`, creating its folder. A file that
  // is not a readable preference database is moved aside to
  // "<path>.corrupt-<unix seconds>" with a notice on stderr, and a fresh store
  // starts. Returns nullptr and one sentence in `error` when the folder or the
  // file cannot be created or written.
  static std::unique_ptr<PreferenceStore> Open(const std::string& path, std::string* error);

  // Creates `dir` with its parents and proves it can be written by making and
  // removing a probe file. On failure `error` gets one line naming the folder.
  static bool EnsureWritableDir(const std::string& dir, std::string* error);

  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // GetInt clamps a stored 64-bit value to the int range.
  int GetInt(std::string_view key, int fallback = 0) const;
  void SetInt(std::string_view key, int value);
  int64_t GetInt64(std::string_view key, int64_t fallback = 0) const;
  void SetInt64(std::string_view key, int64_t value);
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  // Room in the read cache for a key that play will write, so that even its
  // first write takes no memory; until then the key has no value.
  void ReserveKey(std::string_view key);

  // Folds the write-ahead log back into the database; the next log is
  // written over it from its start, so its file keeps its size. The
  // automatic checkpoint is off because it stalls a frame every ~1000 writes;
  // the game calls this at calm moments instead (and closing does it too).
  // Pending writes are committed first. Between calm moments, a log that
  // grows past kLogCheckpointPages is folded back by a worker thread while
  // the frames go on (see EndBatch).
  void Checkpoint();
  static constexpr int kLogCheckpointPages = 256;

  // While a batch is open, writes wait for EndBatch, which commits them all
  // in one transaction: a frame that raises the best score five times makes
  // one commit. Batches do not nest. EndBatch hands the commit to the worker
  // and returns; WaitForCommit, at the frame's end, returns once it is stored
  // (or has failed and is pending again). BeginBatch waits for it too, so a
  // loop that never calls WaitForCommit still stores each frame before the next.
  void BeginBatch();
  void EndBatch();
  void WaitForCommit();
  // Commits every pending write in one transaction. False when the commit
  // failed; the writes stay pending.
  bool Flush();
  // Writes made but not stored yet: after a failed commit, or still in the
  // commit on the worker.
  int PendingWrites() const { return static_cast<int>(pending_.size() + stagedCount_); }
  // Keys held in memory: only those the game has read or written.
  std::size_t HeldKeys() const { return cache_.size(); }
  // Pages in the write-ahead log after the last commit, and the checkpoints
  // the worker has made, for tests and benchmarks.
  int LogPages() const { return logPages_.load(std::memory_order_relaxed); }
  // Every fold of the log, the game's calm-moment ones and the worker's.
  int Folds() const { return folds_.load(std::memory_order_relaxed); }
  int BackgroundCheckpoints() const {
    std::lock_guard<std::mutex> lock(workerMutex_);
    return backgroundCheckpoints_;
  }
  // True from a failed commit until a commit succeeds again.
  bool SavingFails() const { return savingFails_; }

  // Commits made and the time they took, for benchmarks: the commits' own
  // time on whichever thread ran them, and what they cost the main thread,
  // its own work in the store's commits and hand-offs apart from its waits
  // for the worker.
  struct CommitStats {
    int64_t commits = 0;
    double seconds = 0;
    double mainSeconds = 0;
    double waitSeconds = 0;
  };
  const CommitStats& Commits() const { return commitStats_; }

  const std::string& Path() const { return path_; }

 private:
  // Opens and checks a database, then hands its handle to a new store.
  friend class PreferenceConnection;

  // Prepared once at open and reused, so that a steady write or read does not
  // parse SQL or allocate; the order is the statement table in the .cpp.
  static constexpr int kStatementCount = 15;
  using Statements = std::array<sqlite3_stmt*, kStatementCount>;

  struct CachedValue {
    bool present = true;  // false: a reserved slot or a deleted key, no value
    bool isText = false;
    bool pending = false;  // changed since the last successful commit
    // The row's id once the row is known to be stored, 0 before. Only this
    // store writes the table, so an id changes only when its key is deleted.
    int64_t rowid = 0;
    int64_t number = 0;
    std::string text;
  };
  using Cache = std::map<std::string, CachedValue, std::less<>>;

  // A pending write as the commit stores it: the value copied out of the
  // read cache, so that the main thread may change the cache while the
  // worker commits. The key is read in place: a cache entry's key never
  // changes and its node never moves.
  struct StagedWrite {
    Cache::value_type* entry = nullptr;
    bool present = false;
    bool isText = false;
    int64_t rowid = 0;  // on success, the new row's id once learned
    int64_t number = 0;
    std::string text;
  };

  PreferenceStore(std::string path, sqlite3* db, const Statements& statements);
  const CachedValue* Find(std::string_view key) const;
  bool ReadRow(std::string_view key, CachedValue& slot) const;
  int64_t RowidOf(std::string_view key) const;
  Cache::value_type& CacheSlot(std::string_view key);
  // Marks the slot as changed and commits it unless a batch is open.
  void Changed(Cache::value_type& entry);
  // A commit in three steps: the pending writes staged (main thread), staged
  // ones stored (on the worker, or inline), the outcome taken back (main).
  bool CommitPending();
  void HandOffCommit();
  void CommitIfNotPickedUp();
  void StagePending();
  void CommitStaged();
  bool SettleStaged();
  // The worker's jobs, and the main thread's ways in.
  void WantCheckpointLocked();
  void CommitDoneLocked();
  void StartBackgroundCheckpoint();
  void WaitForWorker() const;
  template <typename Done>
  void WaitUntil(Done done) const;  // with workerMutex_ held while asking
  void RunWorker();
  static int OnCommit(void* store, sqlite3* db, const char* name, int pages);
  int FoldLog();
  void StartLog();
  void ReportFold(int rc) const;
  bool WriteStaged(const StagedWrite& write);
  bool RunStatement(int id);
  bool LogHoldsOnlyItsStart() const;

  std::string path_;
  sqlite3* db_;
  Statements statements_;
  // Filled as keys are first asked for; reads fill it too, hence mutable.
  mutable Cache cache_;
  // Entries of cache_ with pending set; map nodes never move.
  std::vector<Cache::value_type*> pending_;
  // The commit under way or just done: the first stagedCount_ slots, reused
  // so that a steady frame's commit takes no memory. Owned by the worker
  // while commitRunning_, by the main thread otherwise.
  std::vector<StagedWrite> staged_;
  std::size_t stagedCount_ = 0;
  bool stagedOk_ = false;
  double stagedSeconds_ = 0;
  std::string stagedError_;
  bool commitHandedOff_ = false;  // main thread: the worker has the staged writes
  bool batching_ = false;
  bool savingFails_ = false;
  // Waits happen in reads too, which are const.
  mutable CommitStats commitStats_;
  // Set by SQLite's commit hook on whichever thread commits.
  std::atomic<int> logPages_{0};
  std::atomic<bool> logHoldsOnlyItsStart_{false};
  std::atomic<int> folds_{0};
  int backgroundCheckpoints_ = 0;  // guarded by workerMutex_

  // While the worker commits or checkpoints, the main thread leaves the
  // connection alone: a frame's commit handed over during a fold follows it,
  // and whatever else needs SQLite waits for the worker. The
  // connection is never used by both threads at once.
  mutable std::mutex workerMutex_;
  mutable std::condition_variable workerWake_;
  bool commitWanted_ = false;      // guarded by workerMutex_
  bool commitRunning_ = false;     // guarded by workerMutex_
  bool workerAsleep_ = false;      // guarded by workerMutex_
  bool checkpointWanted_ = false;  // guarded by workerMutex_
  bool checkpointRunning_ = false;  // guarded by workerMutex_
  bool stopWorker_ = false;        // guarded by workerMutex_
  std::thread worker_;
};

}  // namespace nf
