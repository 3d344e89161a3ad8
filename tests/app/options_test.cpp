// The command line: good options parse, bad ones give one line naming them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.hpp"

namespace nf {
namespace {

// Hands ParseOptions argument lists without a program name and reads back a ParseResult, whose
// error is empty when every option was accepted. One long list checks that values land in their
// fields, the empty list checks defaults, and a table of bad lists checks the error text.
TEST(OptionsTest, ParsesEveryOption) {
  const ParseResult r = ParseOptions({"--headless", "--autoplay", "--frames", "120", "--seed=3", "--data-dir", "/tmp/x",
                                      "--report", "-", "--screenshot", "shot.png", "--no-vsync", "--frame-stats",
                                      "stats.json"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_TRUE(r.options.autoplay);
  EXPECT_EQ(r.options.frames, 120u);
  EXPECT_EQ(r.options.seed, 3u);
  EXPECT_EQ(r.options.dataDir, "/tmp/x");
  EXPECT_EQ(r.options.reportPath, "-");
  EXPECT_EQ(r.options.screenshotPath, "shot.png");
  EXPECT_FALSE(r.options.vsync);
  EXPECT_EQ(r.options.frameStatsPath, "stats.json");
  EXPECT_TRUE(ParseOptions({}).options.vsync) << "a window waits for the display unless told not to";
  EXPECT_FALSE(ParseOptions({}).options.frames.has_value()) << "no limit unless asked";
}

TEST(OptionsTest, BadOptionsAndValuesNameWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  // A value that starts with a dash is still taken as the value, so "-3" is quoted in the error as
  // a bad frame count, not as an unknown option. The seed 99999999999 is all digits but does not
  // fit in 32 bits.
  const std::vector<Case> cases = {
      {{"--frames", "abc"}, "'abc'"},
      {{"--frames", "-3"}, "'-3'"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "12x"}, "'12x'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--seed", "99999999999"}, "--seed"},
      {{"--bogus"}, "'--bogus'"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--report", ""}, "--report"},
      {{"--frame-stats", ""}, "--frame-stats needs a file name"},
      {{"--no-vsync=1"}, "--no-vsync takes no value"},
  };
  for (const Case& c : cases) {
    const ParseResult r = ParseOptions(c.args);
    // Only a part of the message is matched, so its wording can change as long as it still names
    // the option or value at fault.
    EXPECT_NE(r.error.find(c.mentions), std::string::npos) << c.args[0] << " gave: " << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line";
  }
}

}  // namespace
}  // namespace nf
