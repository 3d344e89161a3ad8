// What the game-sized benchmark programs share: a throw-away player profile,
// the real game booted on the headless backend, percentiles, and the switch
// for allocation traces.
#pragma once
#include <cstddef>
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

// Each frame's heap allocations, sorted into frames of steady play, of the
// pause panel and the rest (menus, losses, scene loads). A lost ball takes its screenshot one
// frame before the state leaves Playing, so a frame is steady only if play
// also goes on after it: each count waits one frame to be told which.
class SteadyFrameTally {
 public:
  struct Tally {
    std::size_t frames = 0;
    std::size_t allocations = 0;
    void Add(std::size_t a) {
      ++frames;
      allocations += a;
    }
    double PerFrame() const { return frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0; }
  };

  // After each frame: whether play ran through the whole frame (playing
  // before and after, no scene load), whether it is playing now, the frame's
  // allocations, and whether the game stood still in it or stops at its end
  // (the pause panel opening, not play).
  void AfterFrame(bool playedThrough, bool playingNow, std::size_t allocations, bool pausing = false);
  // The last frame, never told what came after it, counts as not steady.
  void Finish();

  Tally steady, pause, other;

 private:
  bool held_ = false;
  std::size_t heldAllocations_ = 0;
};

// The value below which a share `p` (0..1) of `values` lies; 0 for none.
double Percentile(std::vector<double> values, double p);

// NUMFALL_TRACE_ALLOCATIONS=1: the caller traces the frames it measures.
bool TraceRequested();

}  // namespace bench
}  // namespace nf
