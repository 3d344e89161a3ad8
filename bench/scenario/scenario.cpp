// The shared set-up of the game-sized benchmark programs.
#include "scenario/scenario.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/preference_store.hpp"
#include "platform/world.hpp"
#include "scenes/scene_table.hpp"
#include "services/service_registry.hpp"

namespace nf::bench {

std::unique_ptr<TempProfile> TempProfile::Create(const char* program) {
  std::unique_ptr<TempProfile> profile(new TempProfile);
  profile->folder_ = std::filesystem::temp_directory_path().string() + "/numfall-" + program + "-XXXXXX";
  // mkdtemp replaces the six X's in place, so folder_ holds the real name from here on.
  if (!mkdtemp(profile->folder_.data())) {
    std::fprintf(stderr, "%s: no temporary folder\n", program);
    return nullptr;
  }
  std::string error;
  profile->prefs_ = PreferenceStore::Open(profile->folder_ + "/preferences.db", &error);
  if (!profile->prefs_) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    // Dropping the profile here also removes the folder just made, through the destructor.
    return nullptr;
  }
  return profile;
}

TempProfile::~TempProfile() {
  // Members outlive this body, so the store must be closed by hand before its folder goes.
  prefs_.reset();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

void BootGame(World& world, TempProfile& profile) {
  world.SetPrefs(&profile.Prefs());
  RegisterScenes(world);
  world.LoadSceneNow(FirstSceneName());
  ServiceRegistry::Instance->Share().settings.cacheFolder = profile.Folder();
}

void SteadyFrameTally::AfterFrame(bool playedThrough, bool playingNow, std::size_t allocations, bool pausing) {
  // Settles the previous frame by what this one shows. If frames of 0 and 5 allocations both
  // played through and the next call finds play over, the 0 went to steady and the 5 goes to
  // other.
  if (held_) (pausing ? pause : playingNow ? steady : other).Add(heldAllocations_);
  if (pausing) {
    held_ = false;
    pause.Add(allocations);
    return;
  }
  held_ = playedThrough;
  if (!held_) other.Add(allocations);
  heldAllocations_ = allocations;
}

void SteadyFrameTally::Finish() {
  if (held_) other.Add(heldAllocations_);
  held_ = false;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Rounds to the nearest rank without interpolating: 15 values at 0.5 give 7.5, cut to index 7,
  // the middle one; 4 values give index 2, the upper middle.
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

bool TraceRequested() {
  const char* trace = std::getenv("NUMFALL_TRACE_ALLOCATIONS");
  return trace && *trace == '1';
}

}  // namespace nf::bench
