// The preference store's way to SQLite's files: the system's own, except that
// the write-ahead log is written through a shared mapping of its file.
#pragma once

namespace nf {

// Registers the file system once per process (not as the default) and gives
// its name for sqlite3_open_v2. A commit then copies its frame into the
// kernel's page cache instead of making two write calls: the copy is in the
// file the moment it is made, so it survives a killed process as a write
// would. Only room reserved in the file beforehand is ever mapped, so a full
// disk shows up as a failed reservation, never as a fault in the middle of a
// copy; past the reservation the log is written the ordinary way and a full
// disk is reported as before. Null when registering failed: then the
// system's file system serves.
const char* MappedLogVfsName();

}  // namespace nf
