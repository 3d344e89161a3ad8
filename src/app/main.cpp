// The numfall app: reads the command line and hands over to RunApp.
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/options.hpp"
// The benchmarks' counting allocator, linked into the game for --frame-stats.
#include "alloc_counter.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const nf::ParseResult parsed = nf::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "numfall: %s (see --help)\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(nf::UsageText(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("numfall %s\n", NUMFALL_VERSION);
    return 0;
  }
  return nf::RunApp(parsed.options, nf_bench::AllocationCount);
}
