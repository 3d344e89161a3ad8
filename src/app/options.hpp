// The numfall command line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nf {

struct Options {
  bool headless = false;
  bool autoplay = false;
  std::optional<std::uint64_t> frames;  // stop after this many frames
  std::uint32_t seed = 1;
  std::string dataDir;     // empty: the platform's preference folder
  std::string reportPath;  // "-" for stdout; empty for none
  std::string screenshotPath;
  std::string leaderboardUrl = "http://127.0.0.1:8787";  // the online leaderboard server
  std::string scriptPath;  // steps to replay; the run ends with the script
  bool vsync = true;           // off: frames run back to back, for measuring
  std::string frameStatsPath;  // frame times, allocations and memory as JSON at exit
  float adFill = 1;        // house ads: 1 always, 0 never, between the chance per request
  bool help = false;
  bool version = false;
};

struct ParseResult {
  Options options;
  std::string error;  // one line; empty when the command line is good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
const char* UsageText();

}  // namespace nf
