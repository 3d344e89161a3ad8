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
// never a half-written one. False, with nothing left behind, on failure.
bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace nf
