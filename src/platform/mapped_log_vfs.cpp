// The mapped-log file system: every call goes to the system's own file
// system, but for the writes into the write-ahead log that fit in the room
// reserved for it, which are copies into a shared mapping of the log's file.
#include "platform/mapped_log_vfs.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace nf {
namespace {

// Address space for the log, mapped once when the log opens so that growing
// the reservation never moves the mapping. The store folds its log back
// long before this (a few hundred KiB); a log past it is written the
// ordinary way.
constexpr sqlite3_int64 kWindowBytes = sqlite3_int64{16} << 20;
// Room is reserved in steps, so a log that grows by a frame per commit asks
// the file system for room only every few dozen commits.
constexpr sqlite3_int64 kReserveStep = sqlite3_int64{64} << 10;
// The smallest page the kernel maps; on a system with larger pages some
// touches in Ready are simply repeated.
constexpr sqlite3_int64 kMemoryPage = 4096;

// The log's mapping. Invariant: every byte below reserved_ has its blocks
// allocated in the file, so a copy there never needs the disk to find room
// (a mapped write that did would end the process with SIGBUS on a full disk).
class LogMapping {
 public:
  void Open(const char* path) {
    // A second descriptor of the log only for the mapping: SQLite keeps no
    // lock on the log, so closing it drops none.
    fd_ = open(path, O_RDWR | O_CLOEXEC);
    if (fd_ < 0) return;
    void* window = mmap(nullptr, kWindowBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (window == MAP_FAILED) {
      Close();
      return;
    }
    window_ = static_cast<char*>(window);
  }

  void Close() {
    if (window_ != nullptr) munmap(window_, kWindowBytes);
    if (fd_ >= 0) close(fd_);
    window_ = nullptr;
    fd_ = -1;
    reserved_ = 0;
  }

  // False when the bytes are not the mapping's to take: the caller writes
  // them the ordinary way, which reports a full disk as SQLite expects.
  bool Write(const void* data, int bytes, sqlite3_int64 offset) {
    if (window_ == nullptr || offset < 0) return false;
    const sqlite3_int64 end = offset + bytes;
    if (end > reserved_ && !Reserve(end)) return false;
    std::memcpy(window_ + offset, data, static_cast<std::size_t>(bytes));
    return true;
  }

  // Blocks past a truncation are gone; below it they are still allocated.
  void Truncated(sqlite3_int64 size) { reserved_ = std::min(reserved_, size); }

  // A sync leaves every page it wrote back read-only to the mapping, so the
  // first copy into each page afterwards would stop for a page fault, several
  // microseconds in the middle of a commit. Writing each page's first byte
  // back as it is takes those faults here instead: SQLite syncs the log only
  // in a checkpoint and when a log begins, which the store keeps away from
  // frames.
  void Ready() {
    if (window_ == nullptr) return;
    for (sqlite3_int64 offset = 0; offset < reserved_; offset += kMemoryPage) {
      volatile char* byte = window_ + offset;
      *byte = *byte;
    }
  }

 private:
  // The reservation also makes the file that long, as a mapping can only be
  // written inside its file. SQLite reads a longer log to its last valid
  // frame and ignores the zeros after it, as it ignores old frames after a
  // restart.
  bool Reserve(sqlite3_int64 end) {
    if (end > kWindowBytes) return false;
    const sqlite3_int64 want = std::min(kWindowBytes, (end + kReserveStep - 1) / kReserveStep * kReserveStep);
    if (posix_fallocate(fd_, reserved_, want - reserved_) != 0) return false;
    reserved_ = want;
    return true;
  }

  int fd_ = -1;
  char* window_ = nullptr;
  sqlite3_int64 reserved_ = 0;
};

// SQLite hands out szOsFile bytes per open file: this, then the system's file.
struct MappedFile {
  sqlite3_file base{};
  LogMapping log;

  static MappedFile* Of(sqlite3_file* file) { return reinterpret_cast<MappedFile*>(file); }
  sqlite3_file* Inner() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
static_assert(sizeof(MappedFile) % 8 == 0, "the system's file that follows stays aligned");

sqlite3_file* Inner(sqlite3_file* file) { return MappedFile::Of(file)->Inner(); }
const sqlite3_io_methods& Methods(sqlite3_file* file) { return *Inner(file)->pMethods; }

int Close(sqlite3_file* file) {
  MappedFile* mapped = MappedFile::Of(file);
  mapped->log.Close();
  const int rc = Methods(file).xClose(Inner(file));
  mapped->~MappedFile();
  return rc;
}

int Write(sqlite3_file* file, const void* data, int bytes, sqlite3_int64 offset) {
  if (MappedFile::Of(file)->log.Write(data, bytes, offset)) return SQLITE_OK;
  return Methods(file).xWrite(Inner(file), data, bytes, offset);
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
  MappedFile::Of(file)->log.Truncated(size);
  return Methods(file).xTruncate(Inner(file), size);
}

// A sync of the log also writes back the pages changed through the mapping:
// on Linux they are dirty pages of the same file.
int Sync(sqlite3_file* file, int flags) {
  const int rc = Methods(file).xSync(Inner(file), flags);
  if (rc == SQLITE_OK) MappedFile::Of(file)->log.Ready();
  return rc;
}
int Read(sqlite3_file* file, void* out, int bytes, sqlite3_int64 offset) {
  return Methods(file).xRead(Inner(file), out, bytes, offset);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) { return Methods(file).xFileSize(Inner(file), size); }
int Lock(sqlite3_file* file, int level) { return Methods(file).xLock(Inner(file), level); }
int Unlock(sqlite3_file* file, int level) { return Methods(file).xUnlock(Inner(file), level); }
int CheckReservedLock(sqlite3_file* file, int* out) { return Methods(file).xCheckReservedLock(Inner(file), out); }
int FileControl(sqlite3_file* file, int op, void* arg) { return Methods(file).xFileControl(Inner(file), op, arg); }
int SectorSize(sqlite3_file* file) { return Methods(file).xSectorSize(Inner(file)); }
int DeviceCharacteristics(sqlite3_file* file) { return Methods(file).xDeviceCharacteristics(Inner(file)); }

// The shared-memory index and the database's own mapping belong to newer
// method tables; a system file system without them says so.
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
  if (Methods(file).iVersion < 2) return SQLITE_IOERR_SHMMAP;
  return Methods(file).xShmMap(Inner(file), region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int count, int flags) {
  if (Methods(file).iVersion < 2) return SQLITE_IOERR_SHMLOCK;
  return Methods(file).xShmLock(Inner(file), offset, count, flags);
}
void ShmBarrier(sqlite3_file* file) {
  if (Methods(file).iVersion >= 2) Methods(file).xShmBarrier(Inner(file));
}
int ShmUnmap(sqlite3_file* file, int remove) {
  if (Methods(file).iVersion < 2) return SQLITE_OK;
  return Methods(file).xShmUnmap(Inner(file), remove);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int bytes, void** out) {
  *out = nullptr;
  if (Methods(file).iVersion < 3) return SQLITE_OK;
  return Methods(file).xFetch(Inner(file), offset, bytes, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
  if (Methods(file).iVersion < 3) return SQLITE_OK;
  return Methods(file).xUnfetch(Inner(file), offset, page);
}

constexpr sqlite3_io_methods kMethods = {
    3,        Close,          Read,         Write,       Truncate, Sync,       FileSize,
    Lock,     Unlock,         CheckReservedLock,         FileControl,          SectorSize,
    DeviceCharacteristics,    ShmMap,       ShmLock,     ShmBarrier,           ShmUnmap,
    Fetch,    Unfetch,
};

sqlite3_vfs* System(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  MappedFile* mapped = new (file) MappedFile;
  const int rc = System(vfs)->xOpen(System(vfs), name, mapped->Inner(), flags, outFlags);
  if (rc != SQLITE_OK) {
    // With no methods SQLite closes nothing, so the system's file is closed
    // here if it got that far.
    sqlite3_file* inner = mapped->Inner();
    if (inner->pMethods != nullptr) inner->pMethods->xClose(inner);
    mapped->~MappedFile();
    file->pMethods = nullptr;
    return rc;
  }
  file->pMethods = &kMethods;
  if ((flags & SQLITE_OPEN_WAL) != 0 && name != nullptr) mapped->log.Open(name);
  return SQLITE_OK;
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) { return System(vfs)->xDelete(System(vfs), name, syncDir); }
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return System(vfs)->xAccess(System(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return System(vfs)->xFullPathname(System(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) { return System(vfs)->xDlOpen(System(vfs), name); }
void DlError(sqlite3_vfs* vfs, int size, char* out) { System(vfs)->xDlError(System(vfs), size, out); }
void (*DlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
  return System(vfs)->xDlSym(System(vfs), library, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* library) { System(vfs)->xDlClose(System(vfs), library); }
int Randomness(sqlite3_vfs* vfs, int size, char* out) { return System(vfs)->xRandomness(System(vfs), size, out); }
int Sleep(sqlite3_vfs* vfs, int micros) { return System(vfs)->xSleep(System(vfs), micros); }
int CurrentTime(sqlite3_vfs* vfs, double* out) { return System(vfs)->xCurrentTime(System(vfs), out); }
int GetLastError(sqlite3_vfs* vfs, int size, char* out) { return System(vfs)->xGetLastError(System(vfs), size, out); }
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  return System(vfs)->xCurrentTimeInt64(System(vfs), out);
}

sqlite3_vfs MakeVfs(sqlite3_vfs* system) {
  sqlite3_vfs vfs{};
  // Version 2 ends with the current time in integers; the system-call
  // overrides of version 3 are for SQLite's own tests.
  vfs.iVersion = 2;
  vfs.szOsFile = static_cast<int>(sizeof(MappedFile)) + system->szOsFile;
  vfs.mxPathname = system->mxPathname;
  vfs.zName = "numfall-mapped-log";
  vfs.pAppData = system;
  vfs.xOpen = Open;
  vfs.xDelete = Delete;
  vfs.xAccess = Access;
  vfs.xFullPathname = FullPathname;
  vfs.xDlOpen = DlOpen;
  vfs.xDlError = DlError;
  vfs.xDlSym = DlSym;
  vfs.xDlClose = DlClose;
  vfs.xRandomness = Randomness;
  vfs.xSleep = Sleep;
  vfs.xCurrentTime = CurrentTime;
  vfs.xGetLastError = GetLastError;
  vfs.xCurrentTimeInt64 = system->iVersion >= 2 ? CurrentTimeInt64 : nullptr;
  return vfs;
}

}  // namespace

const char* MappedLogVfsName() {
  static const char* const name = []() -> const char* {
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    if (system == nullptr) return nullptr;
    static sqlite3_vfs vfs = MakeVfs(system);
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? vfs.zName : nullptr;
  }();
  return name;
}

}  // namespace nf
