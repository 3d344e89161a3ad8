// A run stopped by SIGTERM, SIGINT or SIGHUP closes as at its last frame: the
// report is written, the store holds what the run wrote, and the exit status
// is 128 + the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/preference_store.hpp"
#include "services/score_keeper.hpp"

extern char** environ;

namespace nf {
namespace {

namespace fs = std::filesystem;

// Started with the stop signals at their defaults, whatever this test
// process inherited (a shell's background job ignores SIGINT).
pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, &attr, argv.data(), environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  return pid;
}

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return fs::exists(path);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

long long ReportNumber(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\":");
  return at == std::string::npos ? -1 : std::stoll(json.substr(at + key.size() + 3));
}

TEST(StopSignals, EachEndsTheRunWithItsReportAndTheStoreWritten) {
  const char* bin = std::getenv("NUMFALL_BIN");
  if (!bin) GTEST_SKIP() << "NUMFALL_BIN is set by CTest";
  std::string pattern = ::testing::TempDir() + "/stop-signal-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::string dir = pattern;
  struct Run {
    int signal;
    std::string folder;
    pid_t pid = -1;
    int raw = 0;
  };
  std::vector<Run> runs = {{SIGTERM, dir + "/term"}, {SIGINT, dir + "/int"}, {SIGHUP, dir + "/hup"}};
  // The three play side by side, so the wait for games to be played is paid once.
  for (Run& run : runs) {
    run.pid = Spawn({bin, "--headless", "--autoplay", "--frames", "100000000", "--report", run.folder + "/report.json",
                     "--data-dir", run.folder});
    ASSERT_GT(run.pid, 0);
  }
  for (Run& run : runs) ASSERT_TRUE(WaitForFile(run.folder + "/preferences.db"));
  // Long enough for the bot to score, with frames at full speed (a sanitizer
  // build plays about ten times slower).
#ifdef NUMFALL_SANITIZE
  constexpr int kPlayMs = 9000;
#else
  constexpr int kPlayMs = 1500;
#endif
  std::this_thread::sleep_for(std::chrono::milliseconds(kPlayMs));
  // Every run is stopped and reaped before anything is checked, so none is left behind.
  for (Run& run : runs) ::kill(run.pid, run.signal);
  for (Run& run : runs) ::waitpid(run.pid, &run.raw, 0);
  for (Run& run : runs) {
    SCOPED_TRACE(strsignal(run.signal));
    ASSERT_TRUE(WIFEXITED(run.raw)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(run.raw), 128 + run.signal);
    const std::string report = ReadAll(run.folder + "/report.json");
    const long long best = ReportNumber(report, "best_score");
    EXPECT_GT(best, 0) << report;
    std::string error;
    const auto store = PreferenceStore::Open(run.folder + "/preferences.db", &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->GetInt64(ScoreKeeper::kBestScoreKey), best) << "the store holds the best the run reached";
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace nf
