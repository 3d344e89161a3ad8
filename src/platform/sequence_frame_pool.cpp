// Size-class free lists behind every coroutine frame, filled a slab at a
// time. Free frames are poisoned for AddressSanitizer, so a use after the end
// still shows.
#include <algorithm>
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
// A dry class is refilled with as many frames as it has made so far, so a
// class growing to its peak allocates a handful of times, not once per
// frame of the peak; at least this many, at most a slab of this size.
constexpr std::size_t kFirstRefill = 64;
constexpr std::size_t kMaxSlabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Heads every block of frames taken from the system; the frames start one
// granule in, keeping the alignment the system gave the block.
struct Slab {
  Slab* next;
  std::size_t bytes;
};

struct Pool {
  FreeBlock* heads[kClasses] = {};
  std::size_t made[kClasses] = {};
  Slab* slabs = nullptr;
  std::size_t cachedBytes = 0;
  std::size_t outstanding = 0;
  ~Pool() { SequenceFramePool::Trim(); }
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

std::size_t ClassOf(std::size_t size) { return (size + kGranule - 1) / kGranule; }

void Push(Pool& pool, std::size_t cls, void* p) {
  auto* block = static_cast<FreeBlock*>(p);
  block->next = pool.heads[cls];
  pool.heads[cls] = block;
  pool.cachedBytes += cls * kGranule;
  // Keep the link readable; poison the rest of the frame.
  NF_POISON(reinterpret_cast<char*>(p) + sizeof(FreeBlock), cls * kGranule - sizeof(FreeBlock));
}

void Refill(Pool& pool, std::size_t cls) {
  const std::size_t bytes = cls * kGranule;
  const std::size_t count =
      std::max<std::size_t>(1, std::min(std::max(kFirstRefill, pool.made[cls]), kMaxSlabBytes / bytes));
  const std::size_t slabBytes = kGranule + count * bytes;
  char* block = static_cast<char*>(::operator new(slabBytes));
  auto* slab = new (block) Slab{pool.slabs, slabBytes};
  pool.slabs = slab;
  char* frames = block + kGranule;
  // Pushed from the back, so the first frame is handed out first.
  for (std::size_t i = count; i-- > 0;) Push(pool, cls, frames + i * bytes);
  pool.made[cls] += count;
}

}  // namespace

void* SequenceFramePool::Allocate(std::size_t size) {
  const std::size_t cls = ClassOf(size);
  if (cls >= kClasses) return ::operator new(size);
  Pool& pool = ThePool();
  if (!pool.heads[cls]) Refill(pool, cls);
  FreeBlock* block = pool.heads[cls];
  NF_UNPOISON(block, cls * kGranule);
  pool.heads[cls] = block->next;
  pool.cachedBytes -= cls * kGranule;
  ++pool.outstanding;
  return block;
}

void SequenceFramePool::Release(void* p, std::size_t size) {
  const std::size_t cls = ClassOf(size);
  if (cls >= kClasses) {
    ::operator delete(p);
    return;
  }
  Pool& pool = ThePool();
  --pool.outstanding;
  Push(pool, cls, p);
}

void SequenceFramePool::Trim() {
  Pool& pool = ThePool();
  // Frames share slabs: only a pool with every frame back can let go.
  if (pool.outstanding != 0) return;
  while (Slab* slab = pool.slabs) {
    pool.slabs = slab->next;
    NF_UNPOISON(slab, slab->bytes);
    ::operator delete(static_cast<void*>(slab));
  }
  for (std::size_t cls = 0; cls < kClasses; ++cls) {
    pool.heads[cls] = nullptr;
    pool.made[cls] = 0;
  }
  pool.cachedBytes = 0;
}

std::size_t SequenceFramePool::CachedBytes() { return ThePool().cachedBytes; }

}  // namespace nf
