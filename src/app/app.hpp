// The numfall program: opens the backend and the store, loads the first
// scene and runs the frame loop.
#pragma once
#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "app/autoplay.hpp"
#include "app/data_folder.hpp"
#include "app/frame_stats.hpp"
#include "app/options.hpp"
#include "app/script_runner.hpp"
#include "app/stop_signals.hpp"
#include "platform/backend.hpp"
#include "platform/input.hpp"
#include "platform/preference_store.hpp"
#include "platform/world.hpp"

namespace nf {

// One run of the game in three steps, so that a loop of our own (the desktop)
// and a host that calls us once per frame (a browser) share them: Start, then
// Frame until it says the run is over, then Finish.
class AppSession {
 public:
  AppSession(const Options& options, FrameStats::AllocationCounter allocations);
  AppSession(const AppSession&) = delete;
  AppSession& operator=(const AppSession&) = delete;

  // Opens everything and loads the first scene. False when the run cannot
  // start; Finish then gives the exit status (the message is written already).
  bool Start();
  // One frame; false once the run is over (the window closed, the frames or
  // the script ran out, a stop signal, back on the first screen).
  bool Frame();
  // The screenshot, the report and the statistics; the store's last commit.
  // Returns the process exit status.
  int Finish();

  // A page cannot close itself: there, back on the first screen does nothing
  // rather than end the run and leave a dead page.
  void KeepRunningOnBack() { backEndsRun_ = false; }

  World& GetWorld() { return world_; }
  // Null until Start has opened it.
  Backend* GetBackend() { return backend_.get(); }
  PreferenceStore* Prefs() { return prefs_.get(); }
  const FrameStats& Stats() const { return stats_; }
  // Every frame run so far; the statistics leave out the first ones.
  std::uint64_t Frames() const { return frames_; }

 private:
  bool Failed(const std::string& message);
  void ScriptFailed(const std::string& message);
  bool Continues();

  const Options options_;
  // Before anything is opened, so that no signal can end the run uncleanly.
  const StopSignals stopSignals_;
  [[maybe_unused]] const bool signalHintSet_;
  // The scene's art, painted on a worker from the moment the session starts:
  // the backend, the store and the scene's first objects need none of it.
  std::future<void> artAhead_;
  FrameStats stats_;
  // Declared before the store, so that a temporary folder goes after the store is closed.
  std::optional<DataFolder> dataFolder_;
  // Declared before the world so that it outlives every component that writes to it.
  std::unique_ptr<PreferenceStore> prefs_;
  World world_;
  std::unique_ptr<Backend> backend_;
  ScriptRunner script_;
  std::unique_ptr<Autoplay> autoplay_;
  std::uint64_t frames_ = 0;
  InputSample sample_;
  int status_ = 0;
  bool started_ = false;
  bool backEndsRun_ = true;
  std::string error_;
};

// Returns the process exit status. `allocations` counts the program's heap
// allocations for --frame-stats, where the program has such a counter.
int RunApp(const Options& options, FrameStats::AllocationCounter allocations = nullptr);

}  // namespace nf
