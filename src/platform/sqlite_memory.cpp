// Power-of-two size classes with free lists behind a mutex (SQLite may be
// used from a worker thread too). Sanitizer builds keep SQLite's allocator so
// that a use after free inside SQLite still shows.
#include "platform/sqlite_memory.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace nf {
#if !defined(NUMFALL_SANITIZE)
namespace {

constexpr int kMinShift = 5;   // 32 bytes
constexpr int kMaxShift = 16;  // 64 KiB; larger blocks go straight to malloc
constexpr int kClasses = kMaxShift - kMinShift + 1;
constexpr std::size_t kHeader = 16;  // keeps the payload 16-byte aligned
// Marks a block taken straight from malloc; it cannot clash with a class index, which stays below
// kClasses.
constexpr std::uint32_t kDirect = 0xffffffffu;

struct Header {
  std::uint32_t sizeClass;
  std::uint32_t pad;
  std::uint64_t bytes;  // payload size for direct blocks
};
static_assert(sizeof(Header) == kHeader);

// Laid over the payload of a freed block, so the lists need no memory of their own. The header in
// front stays intact, and a reused block still knows its class.
struct FreeBlock {
  FreeBlock* next;
};

std::mutex poolMutex;
FreeBlock* freeLists[kClasses] = {};

// Smallest class that holds `bytes`, or -1 above 64 KiB: 100 stops at shift 7, which is class 2
// (128 bytes).
int ClassFor(int bytes) {
  int shift = kMinShift;
  while (shift <= kMaxShift && (1 << shift) < bytes) ++shift;
  return shift > kMaxShift ? -1 : shift - kMinShift;
}

Header* HeaderOf(void* payload) { return reinterpret_cast<Header*>(static_cast<char*>(payload) - kHeader); }

void* Malloc(int bytes) {
  const int cls = ClassFor(bytes);
  if (cls < 0) {
    auto* header = static_cast<Header*>(std::malloc(kHeader + static_cast<std::size_t>(bytes)));
    if (!header) return nullptr;
    header->sizeClass = kDirect;
    header->bytes = static_cast<std::uint64_t>(bytes);
    return reinterpret_cast<char*>(header) + kHeader;
  }
  {
    std::lock_guard<std::mutex> lock(poolMutex);
    if (FreeBlock* block = freeLists[cls]) {
      freeLists[cls] = block->next;
      return block;
    }
  }
  // The lock is released by now, so malloc does not hold up other threads. The full class size is
  // allocated because the block may later serve any request of its class.
  auto* header = static_cast<Header*>(std::malloc(kHeader + (std::size_t{1} << (cls + kMinShift))));
  if (!header) return nullptr;
  header->sizeClass = static_cast<std::uint32_t>(cls);
  return reinterpret_cast<char*>(header) + kHeader;
}

void Free(void* payload) {
  if (!payload) return;
  Header* header = HeaderOf(payload);
  if (header->sizeClass == kDirect) {
    std::free(header);
    return;
  }
  std::lock_guard<std::mutex> lock(poolMutex);
  auto* block = static_cast<FreeBlock*>(payload);
  // Pooled blocks stay on their class's list for reuse and do not go back to the heap.
  block->next = freeLists[header->sizeClass];
  freeLists[header->sizeClass] = block;
}

int Size(void* payload) {
  if (!payload) return 0;
  const Header* header = HeaderOf(payload);
  if (header->sizeClass == kDirect) return static_cast<int>(header->bytes);
  return 1 << (header->sizeClass + kMinShift);
}

void* Realloc(void* payload, int bytes) {
  if (!payload) return Malloc(bytes);
  const int have = Size(payload);
  // A pooled block stays put while the new size fits its class: 100 bytes grown to 128 keep their
  // place, 129 move. Direct blocks are always copied, even when shrinking.
  if (bytes <= have && HeaderOf(payload)->sizeClass != kDirect) return payload;
  void* grown = Malloc(bytes);
  // The old block is still valid and still the caller's here.
  if (!grown) return nullptr;
  std::memcpy(grown, payload, static_cast<std::size_t>(have < bytes ? have : bytes));
  Free(payload);
  return grown;
}

int Roundup(int bytes) {
  const int cls = ClassFor(bytes);
  // Matches what Malloc reserves for pooled sizes (100 gives 128); larger ones go up to a multiple
  // of 8.
  return cls < 0 ? (bytes + 7) & ~7 : 1 << (cls + kMinShift);
}

int Init(void*) { return SQLITE_OK; }
void Shutdown(void*) {}

}  // namespace

void InstallSqliteMemory() {
  // The static runs this once, however often it is called. SQLite accepts the setting only before
  // it is initialised.
  static const bool installed = [] {
    static const sqlite3_mem_methods methods = {Malloc, Free, Realloc, Size, Roundup, Init, Shutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
  }();
  (void)installed;
}
#else
void InstallSqliteMemory() {}
#endif

}  // namespace nf
