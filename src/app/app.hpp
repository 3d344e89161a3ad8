// The numfall program: opens the backend and the store, loads the first
// scene and runs the frame loop.
#pragma once
#include "app/options.hpp"

namespace nf {

// Returns the process exit status.
int RunApp(const Options& options);

}  // namespace nf
