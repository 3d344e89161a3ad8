// The numfall program: opens the backend and the store, loads the first
// scene and runs the frame loop.
#pragma once
#include "app/frame_stats.hpp"
#include "app/options.hpp"

namespace nf {

// Returns the process exit status. `allocations` counts the program's heap
// allocations for --frame-stats, where the program has such a counter.
int RunApp(const Options& options, FrameStats::AllocationCounter allocations = nullptr);

}  // namespace nf
