// A recycling allocator for SQLite, so that a preference write in steady play
// takes its memory from blocks freed by earlier writes instead of the heap.
#pragma once

namespace nf {

// Installs the allocator once per process, before SQLite's first use; a
// process that already started SQLite keeps SQLite's own allocator.
void InstallSqliteMemory();

}  // namespace nf
