// Copies the SQLite WAL back into the database file on a thread of its own, so
// that a player's commit seldom waits for it. Left to SQLite, the commit that
// takes the WAL past 1,000 pages checkpoints it there and then: at a million
// players every tenth group or so, each time writing a thousand pages and
// syncing two files while every submission in the group waited.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace nf::lb {

class WalCheckpointer {
 public:
  // Takes over `writer`'s WAL hook (SQLite's own checkpoints with it); opens
  // `path` once more for the checkpoints beside it.
  WalCheckpointer(sqlite3* writer, const std::string& path);
  ~WalCheckpointer();
  WalCheckpointer(const WalCheckpointer&) = delete;
  WalCheckpointer& operator=(const WalCheckpointer&) = delete;

 private:
  static int AfterCommit(void* self, sqlite3* db, const char* schema, int walPages);
  void CheckpointWhenDue();

  sqlite3* writer_;
  sqlite3* own_ = nullptr;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool due_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace nf::lb
