// Normal play, measured: the built-in player plays the real game for five
// minutes, every frame drawn as a window would, and each frame's heap
// allocations are counted. Frames of steady play are kept apart from the
// rest (menus, the loss of a ball with its screenshot, game overs and the
// scene reloads between games), and so are the frames of a pause, which the
// player makes now and then by leaving the window. Prints one JSON object on
// one line, last.
#include <chrono>
#include <cstdio>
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
      const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
      frameMs.push_back(ms);
      if (world.SceneLoads() != loadsBefore) loadMs.push_back(ms);
      tally.AfterFrame(playingBefore && Playing() && world.SceneLoads() == loadsBefore, Playing(), allocations,
                       Pausing(world));
    }
    tally.Finish();
  }
  JsonWriter json;
  json.BeginObject()
      .Field("frames", static_cast<std::int64_t>(kFrames))
      .Field("games_started", static_cast<std::int64_t>(GameManager::counts.gamesStarted))
      .Field("steady_frames", static_cast<std::int64_t>(tally.steady.frames))
      .Field("allocations_per_steady_frame", tally.steady.PerFrame())
      .Field("pause_frames", static_cast<std::int64_t>(tally.pause.frames))
      .Field("allocations_per_pause", static_cast<double>(tally.pause.allocations) / (kFrames / kFocusLostEvery))
      .Field("other_frames", static_cast<std::int64_t>(tally.other.frames))
      .Field("allocations_per_other_frame", tally.other.PerFrame())
      .Field("frame_ms_median", bench::Percentile(frameMs, 0.5))
      .Field("scene_load_frame_ms_median", bench::Percentile(loadMs, 0.5))
      .EndObject();
  std::printf("%s\n", json.Text().c_str());
  return 0;
}

}  // namespace
}  // namespace nf

int main() { return nf::Run(); }
