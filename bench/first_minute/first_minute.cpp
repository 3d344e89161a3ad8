// The first minute, measured: many seeded games headless, each on a fresh
// data folder, by a ship that never moves, by the built-in player on a new
// profile and by the built-in player with bought upgrades. No revives (no
// video is ever ready), so a game runs from PLAY to its one loss. Prints one
// JSON object on one line: per style, medians and fractions over the games.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "ads/ad_manager.hpp"
#include "app/autoplay.hpp"
#include "first_minute/game_watch.hpp"
#include "flow/game_manager.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/json_writer.hpp"
#include "platform/preference_store.hpp"
#include "platform/world.hpp"
#include "progression/data_controller.hpp"
#include "scenario/scenario.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

// A game still running after this long is cut and counted at this length.
constexpr double kCapSeconds = 900;
constexpr int kDefaultGames = 100;

struct Style {
  const char* name;
  bool steers;  // false: PLAY is tapped, then the finger never touches the field
  // Every frame drawn as a window would, and its allocations counted: the
  // still ship's games show the first game's drag hint from start to end.
  bool drawn;
  int shootingSpeedLevel;
  int bulletPowerLevel;
};

const Style kStyles[] = {
    {"still_ship", false, true, 1, 1},
    {"autoplay_level_1", true, false, 1, 1},
    {"autoplay_ss10_bp10", true, false, 10, 10},
    {"autoplay_ss25_bp25", true, false, 25, 25},
};

bool Playing() { return GameManager::Instance && GameManager::Instance->GameState() == GameState::Playing; }

bench::GameFigures PlayOne(const Style& style, std::uint32_t seed, bench::SteadyFrameTally& tally) {
  std::unique_ptr<bench::TempProfile> profile = bench::TempProfile::Create("first-minute");
  if (!profile) std::exit(1);
  profile->Prefs().SetInt(DataController::SS_Level_PPK, style.shootingSpeedLevel);
  profile->Prefs().SetInt(DataController::BP_Level_PPK, style.bulletPowerLevel);
  GameManager::counts = {};
  World world(seed);
  HeadlessBackend backend(world);
  world.SetAudio(&backend.Audio());
  bench::BootGame(world, *profile);
  ServiceRegistry::Instance->Ads().SetAdFill(0, seed);
  Autoplay player(world);
  bench::GameWatch watch;
  InputSample input;
  const auto capFrames = static_cast<std::uint64_t>(kCapSeconds * 60);
  for (std::uint64_t frame = 0; !watch.Ended() && frame < capFrames; ++frame) {
    backend.PollInput(world, input);
    if (style.steers || !Playing()) {
      player.Drive(input);
    } else {
      input.pointerPressed = false;
    }
    const bool playingBefore = Playing();
    const std::size_t a0 = nf_bench::AllocationCount();
    world.RunFrame(input, HeadlessBackend::kFrameDelta);
    if (style.drawn) {
      backend.Target().DrawFrame(world);
      tally.AfterFrame(playingBefore && Playing(), Playing(), nf_bench::AllocationCount() - a0);
    }
    if (GameManager::Instance) watch.AfterFrame(*GameManager::Instance, ServiceRegistry::Instance->Score().Score());
  }
  tally.Finish();
  return watch.Figures();
}

double Ratio(double part, double whole) { return whole > 0 ? part / whole : 0; }

void Summarise(JsonWriter& json, const Style& style, const std::vector<bench::GameFigures>& games,
               const bench::SteadyFrameTally& tally) {
  std::vector<double> seconds, scores;
  double escalated = 0, cut = 0, tries = 0, blocked = 0, balls = 0, numbers = 0, shots = 0, playTime = 0;
  for (const bench::GameFigures& g : games) {
    seconds.push_back(g.seconds);
    scores.push_back(g.score);
    escalated += g.escalated ? 1 : 0;
    cut += g.ended ? 0 : 1;
    tries += g.spawnTries;
    blocked += g.blockedTries;
    balls += g.ballsReleased;
    numbers += static_cast<double>(g.numbersReleased);
    shots += g.bulletsFired;
    playTime += g.seconds;
  }
  const auto n = static_cast<double>(games.size());
  json.BeginObject(style.name)
      .Field("games", static_cast<std::int64_t>(games.size()))
      .Field("seconds_median", bench::Percentile(seconds, 0.5))
      .Field("seconds_p10", bench::Percentile(seconds, 0.1))
      .Field("seconds_p90", bench::Percentile(seconds, 0.9))
      .Field("score_median", bench::Percentile(scores, 0.5))
      .Field("escalated_fraction", Ratio(escalated, n))
      .Field("cut_at_cap_fraction", Ratio(cut, n))
      .Field("blocked_try_fraction", Ratio(blocked, tries))
      .Field("balls_per_second", Ratio(balls, playTime))
      .Field("mean_ball_number", Ratio(numbers, balls))
      .Field("bullets_per_second", Ratio(shots, playTime));
  if (style.drawn) {
    json.Field("steady_frames", static_cast<std::int64_t>(tally.steady.frames))
        .Field("allocations_per_steady_frame", tally.steady.PerFrame());
  }
  json.EndObject();
}

int Run(int games, const char* only) {
  JsonWriter json;
  json.BeginObject().Field("cap_seconds", kCapSeconds);
  for (const Style& style : kStyles) {
    if (only && std::strcmp(only, style.name) != 0) continue;
    std::vector<bench::GameFigures> figures;
    bench::SteadyFrameTally tally;
    for (int i = 0; i < games; ++i) figures.push_back(PlayOne(style, static_cast<std::uint32_t>(i + 1), tally));
    Summarise(json, style, figures, tally);
  }
  json.EndObject();
  std::printf("%s\n", json.Text().c_str());
  return 0;
}

}  // namespace
}  // namespace nf

// numfall_first_minute [GAMES [STYLE]]
int main(int argc, char** argv) {
  const int games = argc > 1 ? std::atoi(argv[1]) : nf::kDefaultGames;
  if (games < 1) {
    std::fprintf(stderr, "numfall_first_minute: GAMES must be a whole number above 0\n");
    return 2;
  }
  return nf::Run(games, argc > 2 ? argv[2] : nullptr);
}
