// Size-class free lists behind every coroutine frame. Freed frames are
// poisoned for AddressSanitizer so that a use after the end still shows.
#include <cstdlib>
#include <new>

#include "platform/sequence.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define NF_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define NF_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define NF_POISON(p, n) ((void)(p), (void)(n))
#define NF_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace nf {
namespace {

constexpr std::size_t kGranule = 64;
constexpr std::size_t kClasses = 64;  // frames up to 4 KiB are recycled

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  FreeBlock* heads[kClasses] = {};
  std::size_t cachedBytes = 0;
  ~Pool() { SequenceFramePool::Trim(); }
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }

}  // namespace

void* SequenceFramePool::Allocate(std::size_t size) {
  const std::size_t cls = ClassOf(size);
  if (cls >= kClasses) return ::operator new(size);
  Pool& pool = ThePool();
  if (FreeBlock* block = pool.heads[cls]) {
    NF_UNPOISON(block, cls * kGranule);
    pool.heads[cls] = block->next;
    pool.cachedBytes -= cls * kGranule;
    return block;
  }
  return ::operator new(cls * kGranule);
}

void SequenceFramePool::Release(void* p, std::size_t size) {
  const std::size_t cls = ClassOf(size);
  if (cls >= kClasses) {
    ::operator delete(p);
    return;
  }
  Pool& pool = ThePool();
  auto* block = static_cast<FreeBlock*>(p);
  block->next = pool.heads[cls];
  pool.heads[cls] = block;
  pool.cachedBytes += cls * kGranule;
  // Keep the link readable; poison the rest of the frame.
  NF_POISON(reinterpret_cast<char*>(p) + sizeof(FreeBlock), cls * kGranule - sizeof(FreeBlock));
}

void SequenceFramePool::Trim() {
  Pool& pool = ThePool();
  for (std::size_t cls = 0; cls < kClasses; ++cls) {
    while (FreeBlock* block = pool.heads[cls]) {
      pool.heads[cls] = block->next;
      NF_UNPOISON(block, cls * kGranule);
      ::operator delete(block);
    }
  }
  pool.cachedBytes = 0;
}

std::size_t SequenceFramePool::CachedBytes() { return ThePool().cachedBytes; }

}  // namespace nf
