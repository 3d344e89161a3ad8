// Counting replacements of the global operator new and delete and, on glibc,
// of malloc and friends, for the benchmarks' allocations-per-frame counters.
#include "alloc_counter.hpp"

#include <atomic>
#include <cstdlib>
#include <new>

#include <execinfo.h>
#include <unistd.h>

namespace {

std::atomic<std::size_t> allocations{0};
std::atomic<bool> tracing{false};
thread_local bool inTrace = false;

// The stack of one allocation on stderr, through calls that do not allocate
// themselves; the guard keeps an allocation inside the C library's unwinder
// from tracing itself.
void Trace() {
  if (inTrace) return;
  inTrace = true;
  void* frames[32];
  const int depth = backtrace(frames, 32);
  static constexpr char kMark[] = "allocation:\n";
  if (write(2, kMark, sizeof kMark - 1) > 0) backtrace_symbols_fd(frames, depth, 2);
  inTrace = false;
}

void Count() {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (tracing.load(std::memory_order_relaxed)) Trace();
}

}  // namespace

void nf_bench::TraceAllocations(bool on) {
  // The first backtrace loads the unwinder, which allocates: do it untraced.
  void* frames[1];
  backtrace(frames, 1);
  tracing.store(on, std::memory_order_relaxed);
}

#if defined(__GLIBC__) && !defined(NUMFALL_SANITIZE)
// The C library's own entry points, so that the replacements below can hand
// the work on without calling themselves. A sanitizer build keeps its own
// malloc, and there only operator new is counted.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* block);
}

namespace {
void* RawAlloc(std::size_t size) { return __libc_malloc(size); }
void* RawAlignedAlloc(std::size_t alignment, std::size_t size) { return __libc_memalign(alignment, size); }
void RawFree(void* block) { __libc_free(block); }
}  // namespace

extern "C" {
void* malloc(std::size_t size) noexcept {
  Count();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  Count();
  return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) noexcept {
  Count();
  return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
  Count();
  void* block = __libc_memalign(alignment, size);
  if (!block) return 12;  // ENOMEM
  *out = block;
  return 0;
}
void free(void* block) noexcept { __libc_free(block); }
}
#else
namespace {
void* RawAlloc(std::size_t size) { return std::malloc(size); }
void* RawAlignedAlloc(std::size_t alignment, std::size_t size) {
  // aligned_alloc wants the size to be a multiple of the alignment.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void RawFree(void* block) { std::free(block); }
}  // namespace
#endif

namespace {

void* Allocate(std::size_t size) {
  Count();
  return RawAlloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  Count();
  return RawAlignedAlloc(static_cast<std::size_t>(alignment), size ? size : 1);
}

void* OrThrow(void* block) {
  if (!block) throw std::bad_alloc();
  return block;
}

}  // namespace

std::size_t nf_bench::AllocationCount() { return allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new[](std::size_t size) { return OrThrow(Allocate(size)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return OrThrow(AllocateAligned(size, a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}

void operator delete(void* block) noexcept { RawFree(block); }
void operator delete[](void* block) noexcept { RawFree(block); }
void operator delete(void* block, std::size_t) noexcept { RawFree(block); }
void operator delete[](void* block, std::size_t) noexcept { RawFree(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { RawFree(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { RawFree(block); }
void operator delete(void* block, std::align_val_t) noexcept { RawFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { RawFree(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { RawFree(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { RawFree(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { RawFree(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { RawFree(block); }
