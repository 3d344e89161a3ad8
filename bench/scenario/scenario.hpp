// What the game-sized benchmark programs share: a throw-away player profile,
// the real game booted on the headless backend, percentiles, and the switch
// for allocation traces.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace nf {

class HeadlessBackend;
class PreferenceStore;
class World;

namespace bench {

// A data folder of its own in the temporary directory with its preference
// store; the store is closed and the folder removed with it.
class TempProfile {
 public:
  // nullptr, with the reason on stderr, when the folder or the store fails.
  static std::unique_ptr<TempProfile> Create(const char* program);
  ~TempProfile();
  TempProfile(const TempProfile&) = delete;
  TempProfile& operator=(const TempProfile&) = delete;

  PreferenceStore& Prefs() { return *prefs_; }
  const std::string& Folder() const { return folder_; }

 private:
  TempProfile() = default;
  std::string folder_;
  std::unique_ptr<PreferenceStore> prefs_;
};

// The game's scenes on `world`, the first one loaded, storing into `profile`
// and writing its screenshots there.
void BootGame(World& world, TempProfile& profile);

// The value below which a share `p` (0..1) of `values` lies; 0 for none.
double Percentile(std::vector<double> values, double p);

// NUMFALL_TRACE_ALLOCATIONS=1: the caller traces the frames it measures.
bool TraceRequested();

}  // namespace bench
}  // namespace nf
