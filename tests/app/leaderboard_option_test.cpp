// --leaderboard end to end: a bad address is refused on the command line, and
// the game run headless against a real server registers a name typed into
// the leaderboard panel there.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/options.hpp"
#include "leaderboard/leaderboard_client.hpp"
#include "leaderboard/leaderboard_server.hpp"

namespace nf {
namespace {

namespace fs = std::filesystem;

TEST(LeaderboardOption, TakesAnHttpAddressAndRefusesAnythingElse) {
  EXPECT_EQ(ParseOptions({}).options.leaderboardUrl, "http://127.0.0.1:8787");
  const ParseResult good = ParseOptions({"--leaderboard", "http://scores.example:9000"});
  EXPECT_TRUE(good.error.empty()) << good.error;
  EXPECT_EQ(good.options.leaderboardUrl, "http://scores.example:9000");
  EXPECT_EQ(ParseOptions({"--leaderboard=http://[::1]:1"}).options.leaderboardUrl, "http://[::1]:1");
  for (const char* bad : {"https://scores.example", "scores.example:9000", "http://h:99999", ""}) {
    SCOPED_TRACE(bad);
    const ParseResult r = ParseOptions({"--leaderboard", bad});
    EXPECT_EQ(r.error.rfind("--leaderboard", 0), 0u) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
  }
}

class LeaderboardApp : public ::testing::Test {
 protected:
  std::string dir;
  testing::LeaderboardServer server;

  void SetUp() override {
    if (!std::getenv("NUMFALL_BIN")) GTEST_SKIP() << "NUMFALL_BIN is set by CTest";
    std::string pattern = ::testing::TempDir() + "/lb-app-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    server.Stop();
    std::error_code ec;
    if (!dir.empty()) fs::remove_all(dir, ec);
  }

  // Exit status, with stdout and stderr in `out`.
  int Run(const std::string& args, std::string& out) {
    const std::string command = "'" + std::string(std::getenv("NUMFALL_BIN")) + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    const int raw = pclose(pipe);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
};

TEST_F(LeaderboardApp, ABadAddressEndsTheProgramWithStatusTwo) {
  std::string out;
  EXPECT_EQ(Run("--headless --frames 1 --leaderboard ftp://nowhere", out), 2);
  EXPECT_NE(out.find("--leaderboard"), std::string::npos) << out;
}

TEST_F(LeaderboardApp, ANameTypedInTheHeadlessGameIsRegisteredOnTheServerItWasGiven) {
  server.Start(dir + "/leaderboard.db");
  const std::string script = dir + "/steps.txt";
  // Waits of up to ten seconds: they end as soon as the element is there.
  std::ofstream(script) << "tap LeaderboardButton\n"
                           "wait-for LeaderboardSubmitButton 600\n"
                           "type Scripted\n"
                           "key enter\n"
                           "wait-for Board 600\n";
  std::string out;
  ASSERT_EQ(Run("--headless --data-dir " + dir + "/data --leaderboard " + server.Url() + " --script " + script, out),
            0)
      << out;
  LeaderboardEndpoint endpoint;
  endpoint.url = server.Url();
  LeaderboardRequest again;
  again.call = LeaderboardCall::Register;
  again.name = "scripted";
  EXPECT_EQ(PerformLeaderboardCall(endpoint, again, -1).status, 409) << "the game registered the name";
}

// A server that takes its time is waited for in real time, however fast the
// headless frames run: the health check hangs until the client gives up
// (2 s), and only then does the no-connection view come.
TEST_F(LeaderboardApp, AWaitOnAHangingServerLastsUntilItsAnswer) {
  testing::SilentListener hanging;
  const std::string script = dir + "/steps.txt";
  std::ofstream(script) << "tap LeaderboardButton\n"
                           "wait-for NoConnection 300\n";
  std::string out;
  EXPECT_EQ(Run("--headless --data-dir " + dir + "/data --leaderboard " + hanging.Url() + " --script " + script, out),
            0)
      << out;
}

}  // namespace
}  // namespace nf
