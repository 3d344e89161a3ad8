// A count of heap allocations in the benchmark binary, so that a benchmark can
// show that a steady frame allocates nothing.
#pragma once
#include <cstddef>

namespace nf_bench {

// Allocations since the program started: every form of operator new, and on
// glibc (outside sanitizer builds) malloc, calloc, realloc and the aligned
// forms too, which is how Box2D and SQLite allocate. Take the difference
// around a timed loop.
std::size_t AllocationCount();
// While on, every counted allocation writes its call stack to stderr after a
// line "allocation:", for finding what a frame that should allocate nothing
// allocates (bench/alloc_stacks.py sums the stacks up).
void TraceAllocations(bool on);

}  // namespace nf_bench
