// Whole-file reads and atomic whole-file writes on POSIX descriptors.
#include "platform/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace nf {
namespace {

// Owns a descriptor so every early return closes it.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  bool Close() {
    if (fd_ < 0) return true;
    const int rc = close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

// Starts from the size the file claims, one byte more so that the read which
// finds the end needs no growth; the file may still grow while we read.
bool ReadToEnd(int fd, size_t expected, std::vector<uint8_t>& bytes) {
  bytes.resize(expected + 1);
  size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = read(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    used += static_cast<size_t>(got);
  }
  bytes.resize(used);
  return true;
}

bool WriteFully(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<size_t>(put);
  }
  return true;
}

constexpr const char* kTemporaryMark = ".tmp-";

// The temporary name must be in the same folder: rename is atomic only
// within one file system. mkstemp's letters make it unique even when a killed
// run's file is still there under a process id that came round again.
int MakeTemporaryBeside(const std::string& path, std::string& name) {
  name.reserve(path.size() + 16);
  name.assign(path);
  name.append(kTemporaryMark);
  name.append("XXXXXX");
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) fchmod(fd, 0644);
  return fd;
}

void SetReason(std::string* error, const char* reason) {
  if (error) error->assign(reason);
}

// Whether `path` is a regular file or nothing at all: what a save may replace.
bool Replaceable(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

// Makes the rename itself survive a power cut; a folder that cannot be
// opened (some file systems) is not an error, since the data is already safe.
void SyncParentFolder(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  const char* folderName = parent.empty() ? "." : parent.c_str();
  FileDescriptor folder(open(folderName, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.valid()) fsync(folder.get());
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadAllBytes(const std::string& path) {
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  struct stat info {};
  const size_t expected = fstat(file.get(), &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
  std::vector<uint8_t> bytes;
  if (!ReadToEnd(file.get(), expected, bytes)) return std::nullopt;
  return bytes;
}

bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  if (!Replaceable(path)) {
    SetReason(error, "it is not a regular file, and only a regular file is replaced");
    return false;
  }
  std::string temporary;
  FileDescriptor file(MakeTemporaryBeside(path, temporary));
  if (!file.valid()) {
    SetReason(error, std::strerror(errno));
    return false;
  }
  bool written = WriteFully(file.get(), bytes.data(), bytes.size()) && fsync(file.get()) == 0;
  const int writeErrno = errno;
  written = file.Close() && written;
  // Looked at again just before the rename: something may have taken its place.
  if (!written || !Replaceable(path) || std::rename(temporary.c_str(), path.c_str()) != 0) {
    SetReason(error, written ? "it is not a regular file, or it cannot be replaced" : std::strerror(writeErrno));
    unlink(temporary.c_str());
    return false;
  }
  SyncParentFolder(path);
  return true;
}

void RemoveStaleTemporaries(const std::string& path) {
  const std::filesystem::path target(path);
  const std::string prefix = target.filename().string() + kTemporaryMark;
  std::error_code ec;
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 && entry.is_regular_file(ec)) {
      std::filesystem::remove(entry.path(), ec);
    }
  }
}

}  // namespace nf
