// --ads: the house networks' fill on the command line, and that the app hands
// it to the networks before the first frame.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/options.hpp"

namespace nf {
namespace {

// Both spellings are covered: the value as the next argument and after an equals sign. The rates
// compare with == because 0, 0.25 and 1 are exact as floats.
TEST(AdsOption, TakesAlwaysNeverOrARateAndDefaultsToAlways) {
  EXPECT_EQ(ParseOptions({}).options.adFill, 1.0f) << "play shows ads unless told otherwise";
  const struct {
    std::vector<std::string> args;
    float fill;
  } cases[] = {
      {{"--ads", "always"}, 1}, {{"--ads", "never"}, 0}, {{"--ads=0.25"}, 0.25f},
      {{"--ads", "0"}, 0},      {{"--ads", "1"}, 1},     {{"--ads", "1.0"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ParseResult r = ParseOptions(c.args);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.adFill, c.fill);
  }
}

// Several of these get past the C library's number parsing: strtof skips the blank in " 0.5",
// stops quietly at the x in "0.5x" and accepts "nan" and "inf". The parser has to check the whole
// text and the range 0 to 1 itself.
TEST(AdsOption, RejectsAnythingElseWithOneLineNamingIt) {
  for (const char* bad : {"sometimes", "1.5", "-0.1", "0.5x", "", " 0.5", "nan", "inf", "Always"}) {
    SCOPED_TRACE(bad);
    const ParseResult r = ParseOptions({"--ads", bad});
    EXPECT_NE(r.error.find("--ads"), std::string::npos) << r.error;
    // The quotes keep the empty value visible: it must be reported as ''.
    EXPECT_NE(r.error.find(std::string("'") + bad + "'"), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
  EXPECT_NE(ParseOptions({"--ads"}).error.find("--ads needs a value"), std::string::npos);
}

struct RunResult {
  int status = -1;
  std::string out;
};

// The arguments go to the shell unquoted, so they must not hold blanks or shell characters.
// NUMFALL_BIN must be set before the call, since a std::string cannot be built from null. Error
// output is merged into `out`, and a run that cannot start or is ended by a signal keeps status
// -1.
RunResult RunNumfall(const std::string& args) {
  RunResult run;
  const std::string command = "'" + std::string(std::getenv("NUMFALL_BIN")) + "' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.out += buffer.data();
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// The banner comes half a second into the run exactly when the fill allows it.
TEST(AdsOption, TheAppHandsTheFillToTheNetworksBeforeTheFirstFrame) {
  if (!std::getenv("NUMFALL_BIN")) GTEST_SKIP() << "NUMFALL_BIN is set by CTest";
  // mkdtemp replaces the X's in place, so from here on `dir` holds the real path.
  std::string dir = ::testing::TempDir() + "/ads-app-XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the app reads it.
  std::ofstream(dir + "/banner.txt") << "wait-for AdBanner 60\n";
  const std::string common = "--headless --data-dir " + dir + "/data --script " + dir + "/banner.txt";

  const RunResult always = RunNumfall(common);
  EXPECT_EQ(always.status, 0) << always.out;
  const RunResult never = RunNumfall(common + " --ads never");
  EXPECT_EQ(never.status, 2) << never.out;
  EXPECT_NE(never.out.find("AdBanner"), std::string::npos) << never.out;
  // With an error code, a failed clean-up does not throw and fail the test.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace nf
