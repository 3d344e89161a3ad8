// Normal play, measured: the built-in player plays the real game for five
// minutes, every frame drawn as a window would, and each frame's heap
// allocations are counted. Frames of steady play are kept apart from the
// rest (menus, the loss of a ball with its screenshot, game overs and the
// scene reloads between games), and so are the frames of a pause, which the
// player makes now and then by leaving the window. Then it plays on to the
// start of game 75 for the memory that 74 games leave held. Prints one JSON
// object on one line, last.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "alloc_counter.hpp"
#include "app/autoplay.hpp"
#include "flow/game_manager.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/json_writer.hpp"
#include "platform/world.hpp"
#include "scenario/scenario.hpp"

namespace nf {
namespace {

constexpr int kFrames = 18000;
constexpr std::uint32_t kSeed = 3;
// How often the player leaves the window; the built-in player resumes.
constexpr int kFocusLostEvery = 600;
// Games played for the memory figure, and a bound on the frames they may take.
constexpr int kMemoryGames = 74;
constexpr int kMemoryFrameLimit = 20 * kFrames;

// The memory the process holds now (VmRSS), in megabytes; 0 if unreadable.
double RssMb() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atof(line + 6);
  }
  std::fclose(status);
  return kb / 1024;
}

// The heap in use now, in megabytes: tells held memory from a heap grown by pieces.
double HeapInUseMb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

bool Playing() { return GameManager::Instance && GameManager::Instance->GameState() == GameState::Playing; }

// The game stands still in this frame, or stops at its end: the pause panel
// opening, not play.
bool Pausing(const World& world) { return world.Paused() || world.PauseHeld(); }

int Run() {
  // Declared before the world, which writes to it until its end.
  std::unique_ptr<bench::TempProfile> profile = bench::TempProfile::Create("play");
  if (!profile) return 1;
  const bool trace = bench::TraceRequested();
  bench::SteadyFrameTally tally;
  struct {
    double afterFirst = 0, afterLast = 0;
    double heapAfterFirst = 0, heapAfterLast = 0;
  } memory;
  int gamesInFrames = 0;
  std::vector<double> frameMs;
  frameMs.reserve(kFrames);
  std::vector<double> loadMs;  // frames that reloaded the scene for the next game
  loadMs.reserve(kFrames);
  {
    World world(kSeed);
    HeadlessBackend backend(world);
    world.SetAudio(&backend.Audio());
    bench::BootGame(world, *profile);
    Autoplay player(world);
    InputSample input;
    // Read as each game after the first begins: what games 1 and 74 left behind.
    int gamesSeen = GameManager::counts.gamesStarted;
    const auto noteGameStart = [&] {
      if (GameManager::counts.gamesStarted == gamesSeen) return;
      gamesSeen = GameManager::counts.gamesStarted;
      if (gamesSeen == 2) memory = {RssMb(), 0, HeapInUseMb(), 0};
      if (gamesSeen == kMemoryGames + 1) {
        memory.afterLast = RssMb();
        memory.heapAfterLast = HeapInUseMb();
      }
    };
    for (int i = 0; i < kFrames; ++i) {
      backend.PollInput(world, input);
      input.focusLost = i % kFocusLostEvery == kFocusLostEvery / 2;
      player.Drive(input);
      const bool playingBefore = Playing();
      const std::uint64_t loadsBefore = world.SceneLoads();
      // Only steady frames are traced: the others allocate by design.
      nf_bench::TraceAllocations(trace && playingBefore);
      const std::size_t a0 = nf_bench::AllocationCount();
      const auto t0 = std::chrono::steady_clock::now();
      world.RunFrame(input, HeadlessBackend::kFrameDelta);
      backend.Target().DrawFrame(world);
      const auto t1 = std::chrono::steady_clock::now();
      const std::size_t allocations = nf_bench::AllocationCount() - a0;
      nf_bench::TraceAllocations(false);
      noteGameStart();
      const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
      frameMs.push_back(ms);
      if (world.SceneLoads() != loadsBefore) loadMs.push_back(ms);
      tally.AfterFrame(playingBefore && Playing() && world.SceneLoads() == loadsBefore, Playing(), allocations,
                       Pausing(world));
    }
    tally.Finish();
    gamesInFrames = GameManager::counts.gamesStarted;
    // On to the start of the game after the last one measured.
    for (int i = kFrames; i < kMemoryFrameLimit && gamesSeen <= kMemoryGames; ++i) {
      backend.PollInput(world, input);
      player.Drive(input);
      world.RunFrame(input, HeadlessBackend::kFrameDelta);
      backend.Target().DrawFrame(world);
      noteGameStart();
    }
  }
  JsonWriter json;
  json.BeginObject()
      .Field("frames", static_cast<std::int64_t>(kFrames))
      .Field("games_started", static_cast<std::int64_t>(gamesInFrames))
      .Field("steady_frames", static_cast<std::int64_t>(tally.steady.frames))
      .Field("allocations_per_steady_frame", tally.steady.PerFrame())
      .Field("pause_frames", static_cast<std::int64_t>(tally.pause.frames))
      .Field("allocations_per_pause", static_cast<double>(tally.pause.allocations) / (kFrames / kFocusLostEvery))
      .Field("other_frames", static_cast<std::int64_t>(tally.other.frames))
      .Field("allocations_per_other_frame", tally.other.PerFrame())
      .Field("frame_ms_median", bench::Percentile(frameMs, 0.5))
      .Field("scene_load_frame_ms_median", bench::Percentile(loadMs, 0.5))
      .Field("memory_games", static_cast<std::int64_t>(kMemoryGames))
      .Field("rss_mb_after_game_1", memory.afterFirst)
      .Field("rss_mb_after_last_game", memory.afterLast)
      .Field("rss_growth_mb", memory.afterLast - memory.afterFirst)
      .Field("heap_in_use_mb_after_game_1", memory.heapAfterFirst)
      .Field("heap_in_use_mb_after_last_game", memory.heapAfterLast)
      .EndObject();
  std::printf("%s\n", json.Text().c_str());
  return 0;
}

}  // namespace
}  // namespace nf

int main() { return nf::Run(); }
