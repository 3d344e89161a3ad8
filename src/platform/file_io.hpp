// Whole-file reads and atomic whole-file writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nf {

// Nothing when the file is missing or unreadable; an empty vector for an empty file.
std::optional<std::vector<uint8_t>> ReadAllBytes(const std::string& path);

// Writes a temporary file beside `path`, flushes it to disk and renames it over
// `path`, so a reader (or a crash) sees either the old file or the new one,
// never a half-written one. Only a regular file or nothing is replaced: a
// device, a folder or a link at `path` is refused (run as root, a rename
// would have put a plain file where /dev/full was). False, with nothing left
// behind and the reason in `error`, on failure.
bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error = nullptr);

// Removes the temporary files that writes to `path` left behind when their
// process was killed half way. Only for a path no other live process writes.
void RemoveStaleTemporaries(const std::string& path);

}  // namespace nf
