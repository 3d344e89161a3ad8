// Start-up, measured as a player meets it: the whole game process from its
// start to its first drawn frame, headless, and in a window where a display
// exists. The frame is saved as a screenshot (a headless run draws only when
// something reads its screen) and the process ends; the game's frame
// statistics say when on the steady clock the frame was drawn, so the
// screenshot's encoding and the way out are not counted in the start-up, but
// shown apart, as the whole process's time. Every run gets a fresh data
// folder, as a first start does. Prints one JSON object on one line, last:
// the medians of the runs, in milliseconds.
//
//   numfall_startup [NUMFALL_BINARY]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/file_io.hpp"
#include "platform/json_writer.hpp"
#include "scenario/scenario.hpp"

extern char** environ;

namespace nf {
namespace {

constexpr int kRuns = 15;
// Not counted: the first run pays for the disk cache and the dynamic loader.
constexpr int kWarmUpRuns = 2;

struct RunTimes {
  double firstFrameMs;  // the process's start to its first drawn frame
  double wholeMs;       // to its end
};

// The steady clock's time of the first drawn frame, as the game's frame
// statistics give it; nothing if they do not.
std::optional<double> FirstDrawnClockMs(const std::filesystem::path& statsFile) {
  const std::optional<std::vector<std::uint8_t>> bytes = ReadAllBytes(statsFile.string());
  if (!bytes) return std::nullopt;
  const std::string text(bytes->begin(), bytes->end());
  constexpr std::string_view kField = "\"first_drawn_clock_us\":";
  const std::size_t at = text.find(kField);
  if (at == std::string::npos) return std::nullopt;
  return static_cast<double>(std::strtoll(text.c_str() + at + kField.size(), nullptr, 10)) / 1000.0;
}

double MsOnSteadyClock(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

// One whole run of the game; nothing if it failed.
std::optional<RunTimes> TimeOneRun(const std::string& binary, bool headless, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::string dataDir = folder.string(), shot = (folder / "first-frame.png").string();
  const std::filesystem::path statsFile = folder / "frame-stats.json";
  std::vector<std::string> args = {binary,    "--frames",  "1", "--screenshot", shot, "--data-dir", dataDir,
                                   "--frame-stats", statsFile.string()};
  if (headless) args.insert(args.begin() + 1, "--headless");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The game's messages (no sound device under a virtual display) would
  // bury the one line this program prints.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary.c_str(), &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return std::nullopt;
  const auto t1 = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !std::filesystem::exists(shot)) return std::nullopt;
  const std::optional<double> drawn = FirstDrawnClockMs(statsFile);
  if (!drawn) return std::nullopt;
  return RunTimes{*drawn - MsOnSteadyClock(t0), std::chrono::duration<double, std::milli>(t1 - t0).count()};
}

// The medians of kRuns runs; nothing if any run failed.
std::optional<RunTimes> MedianStartUp(const std::string& binary, bool headless, const std::filesystem::path& work) {
  std::vector<double> first, whole;
  for (int i = 0; i < kWarmUpRuns + kRuns; ++i) {
    const std::optional<RunTimes> run = TimeOneRun(binary, headless, work / std::to_string(i));
    if (!run) return std::nullopt;
    if (i < kWarmUpRuns) continue;
    first.push_back(run->firstFrameMs);
    whole.push_back(run->wholeMs);
  }
  return RunTimes{bench::Percentile(first, 0.5), bench::Percentile(whole, 0.5)};
}

int Run(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : NUMFALL_BIN;
  std::error_code error;
  const std::filesystem::path work = std::filesystem::temp_directory_path(error) /
                                     ("numfall-startup-" + std::to_string(static_cast<long>(getpid())));
  const std::optional<RunTimes> headless = MedianStartUp(binary, true, work / "headless");
  const char* display = std::getenv("DISPLAY");
  const std::optional<RunTimes> window =
      display && *display ? MedianStartUp(binary, false, work / "window") : std::nullopt;
  std::filesystem::remove_all(work, error);
  if (!headless) {
    std::fprintf(stderr, "numfall_startup: %s did not start and draw a frame headless\n", binary.c_str());
    return 1;
  }
  JsonWriter json;
  json.BeginObject()
      .Field("runs", static_cast<std::int64_t>(kRuns))
      .Field("startup_headless_ms", headless->firstFrameMs)
      .Field("process_headless_ms", headless->wholeMs);
  // Without a display there is no window figure: absent, not zero.
  if (window) json.Field("startup_window_ms", window->firstFrameMs).Field("process_window_ms", window->wholeMs);
  json.EndObject();
  std::printf("%s\n", json.Text().c_str());
  return 0;
}

}  // namespace
}  // namespace nf

int main(int argc, char** argv) { return nf::Run(argc, argv); }
