// Writes a test's input files byte for byte (a CR or a NUL stays as given).
#pragma once
#include <cstdio>
#include <string>

namespace nf::testing {

// Returns `path`, so a call can stand where the file name is needed.
inline std::string WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

}  // namespace nf::testing
