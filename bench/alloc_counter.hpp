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

}  // namespace nf_bench
