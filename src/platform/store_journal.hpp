// How the preference store journals its commits where it runs. On a desktop:
// a write-ahead log that survives a killed process, folded back by a worker
// thread and written through a mapping of its file (mapped_log_vfs.hpp). In
// a browser the files live in memory until the page copies them to
// IndexedDB, and there are no threads: the journal stays in memory too, so
// each copy is the one database file, and nothing needs folding back.
#pragma once

namespace nf {

#if defined(__EMSCRIPTEN__)
inline constexpr bool kStoreHasWriteAheadLog = false;
inline constexpr bool kStoreMapsItsLog = false;
inline constexpr const char* kStoreJournalSql[] = {"PRAGMA journal_mode=MEMORY", "PRAGMA synchronous=OFF"};
#else
// NORMAL in WAL mode keeps every commit across a killed process; only a power
// cut can lose the last ones.
inline constexpr bool kStoreHasWriteAheadLog = true;
inline constexpr bool kStoreMapsItsLog = true;
inline constexpr const char* kStoreJournalSql[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=NORMAL",
    "PRAGMA wal_autocheckpoint=0",
};
#endif

}  // namespace nf
