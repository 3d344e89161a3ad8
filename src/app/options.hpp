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
  std::string scriptPath;  // steps to replay; the run ends with the script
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
