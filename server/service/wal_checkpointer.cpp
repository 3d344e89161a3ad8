// When the WAL is checkpointed, and by whom.
#include "service/wal_checkpointer.hpp"

#include <sqlite3.h>

namespace nf::lb {

namespace {

// From here the checkpointer is woken after each commit.
constexpr int kCheckpointSoonPages = 500;
// A checkpoint beside steady writes copies what was there when it began, and the
// WAL starts again from its beginning only once a checkpoint has caught up with
// the last commit, which beside a writer that never pauses it seldom does. From
// here the writer checkpoints in its own commit, as SQLite would, and the
// checkpointer is left idle so that it can: this bounds the WAL (about 8 MB),
// and that checkpoint has little left to copy.
constexpr int kCheckpointNowPages = 2000;

}  // namespace

WalCheckpointer::WalCheckpointer(sqlite3* writer, const std::string& path) : writer_(writer) {
  sqlite3_wal_hook(writer_, &WalCheckpointer::AfterCommit, this);
  // Without a connection of its own (a file that cannot be written) the writer
  // still checkpoints from the larger size on.
  if (sqlite3_open_v2(path.c_str(), &own_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(own_);
    own_ = nullptr;
    return;
  }
  thread_ = std::thread([this] { CheckpointWhenDue(); });
}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  sqlite3_wal_hook(writer_, nullptr, nullptr);
  sqlite3_close(own_);
}

// Runs on the writer's thread after each of its commits.
int WalCheckpointer::AfterCommit(void* self, sqlite3* db, const char* schema, int walPages) {
  auto& me = *static_cast<WalCheckpointer*>(self);
  if (walPages >= kCheckpointNowPages || me.own_ == nullptr) {
    if (walPages >= kCheckpointNowPages) sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
  }
  if (walPages >= kCheckpointSoonPages) {
    {
      std::lock_guard lock(me.mutex_);
      me.due_ = true;
    }
    me.wake_.notify_one();
  }
  return SQLITE_OK;
}

// A passive checkpoint waits for no one; one that fails (a full disk) is tried
// again after the next commit.
void WalCheckpointer::CheckpointWhenDue() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return due_ || stopping_; });
    if (stopping_) return;
    due_ = false;
    lock.unlock();
    sqlite3_wal_checkpoint_v2(own_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
}

}  // namespace nf::lb
