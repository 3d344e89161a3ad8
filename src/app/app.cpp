// Start-up order matters for the error rules: the backend opens first, so a
// missing display writes nothing; then the font, the data folder and the store.
#include "app/app.hpp"

#include "app/autoplay.hpp"
#include "app/data_folder.hpp"
#include "app/script_runner.hpp"
#include "app/stop_signals.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "ads/ad_manager.hpp"
#include "leaderboard/leaderboard_account.hpp"
#include "platform/backend.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/json_writer.hpp"
#include "platform/preference_store.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/text_cache.hpp"
#include "platform/texture.hpp"
#include "platform/world.hpp"
#include "scenes/art_ahead.hpp"
#include "scenes/scene_table.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

// Returns the exit status for a general failure, so that a caller can print and set the status in
// one expression.
int Fail(const std::string& message) {
  std::fprintf(stderr, "numfall: %s\n", message.c_str());
  return 1;
}

// The headless backend leaves error untouched. Opening the window can fail, and Start takes a null
// result as that failure.
std::unique_ptr<Backend> OpenBackend(World& world, const Options& options, std::string* error) {
  if (options.headless) return std::make_unique<HeadlessBackend>(world);
  return SdlBackend::Open(world, error, {options.vsync});
}

// Needs the world and the backend still alive, so Finish calls it before the session goes. The
// first frame is marked here too, for a run in which Frame has not done so.
bool SaveScreenshot(World& world, FrameStats& stats, const std::string& path, std::string* error) {
  Texture2D shot(world.screen.width, world.screen.height);
  if (!world.ReadScreen(shot)) {
    error->assign("no frame was drawn");
    return false;
  }
  stats.FirstFrameDrawn();
  return shot.SavePng(path, error);
}

// A path of "-" writes to standard output, which is left open.
bool WriteReport(World& world, const Options& options, std::uint64_t frames) {
  JsonWriter json;
  json.BeginObject()
      .Field("scene", world.ActiveSceneName())
      .Field("frames", frames)
      .Field("seed", static_cast<std::int64_t>(options.seed))
      .Field("headless", options.headless)
      .Field("autoplay", options.autoplay);
  WriteGameReport(world, json);
  json.EndObject();
  const std::string text = json.Text() + "\n";
  if (options.reportPath == "-") return std::fputs(text.c_str(), stdout) >= 0;
  FILE* file = std::fopen(options.reportPath.c_str(), "w");
  if (!file) return false;
  const bool ok = std::fputs(text.c_str(), file) >= 0;
  // The file is closed first, whether or not the write succeeded. The result of fclose counts
  // because buffered text may only reach the disk, and fail, at that point.
  return std::fclose(file) == 0 && ok;
}

// SDL would turn the stop signals into a quit event of the window only.
bool SetSignalHint() { return SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1") == SDL_TRUE; }

}  // namespace

// Nothing that can fail with a message is opened here; that is left to Start. Members are built in
// the order the class declares them, so the signal handling is in place before the art worker
// starts.
AppSession::AppSession(const Options& options, FrameStats::AllocationCounter allocations)
    : options_(options),
      signalHintSet_(SetSignalHint()),
      artAhead_(PaintArtAhead()),
      stats_(allocations),
      world_(options.seed) {}

// Always returns false, so that Start can report and leave in one statement.
bool AppSession::Failed(const std::string& message) {
  status_ = Fail(message);
  return false;
}

// A bad script still gets its report: the run it describes is the one that stopped.
void AppSession::ScriptFailed(const std::string& message) {
  std::fprintf(stderr, "numfall: %s\n", message.c_str());
  // Status 2 tells a bad script from the 1 of other failures. Frame runs nothing more once the
  // status is not zero.
  status_ = 2;
}

// Stops at the first step that fails. started_ is then still false, and Finish returns the status
// without writing any output.
bool AppSession::Start() {
  backend_ = OpenBackend(world_, options_, &error_);
  if (!backend_) return Failed(error_);
  if (TextCache::FindFont(&error_).empty()) return Failed(error_);

  dataFolder_ = DataFolder::For(options_, &error_);
  if (!dataFolder_) return Failed(error_);
  prefs_ = PreferenceStore::Open(dataFolder_->Path() + "/preferences.db", &error_);
  if (!prefs_) return Failed(error_);

  // The world gets plain pointers and the session keeps ownership. They are set, like the
  // leaderboard address, before the scene loads, because its components may use them as they are
  // created.
  world_.SetPrefs(prefs_.get());
  world_.SetAudio(&backend_->Audio());
  world_.SetFrameTarget(&backend_->Target());
  LeaderboardAccount::endpoint.url = options_.leaderboardUrl;
  RegisterScenes(world_);
  world_.LoadSceneNow(FirstSceneName());
  // The house ads' fill, before the first frame asks for an ad.
  if (ServiceRegistry::Instance && ServiceRegistry::Instance->HasAds()) {
    ServiceRegistry::Instance->Ads().SetAdFill(options_.adFill, options_.seed);
  }

  // Set before the script is read, so that Finish still writes the report of a run whose script
  // does not load.
  started_ = true;
  if (!options_.scriptPath.empty() && !ScriptRunner::Load(options_.scriptPath, script_, &error_)) {
    ScriptFailed(error_);
  }
  if (options_.autoplay) autoplay_ = std::make_unique<Autoplay>(world_);
  return true;
}

// Input passes through one sample: the backend fills it, autoplay may change it, and the script
// comes last and so has the final word before the world runs.
bool AppSession::Frame() {
  // With a limit of 3, frames run while frames_ is 0, 1 and 2, and the fourth call returns false.
  // A limit of 0 runs none; no limit leaves this test out.
  if (!started_ || status_ != 0 || (options_.frames && frames_ >= *options_.frames)) return false;
  const bool scripted = !options_.scriptPath.empty();
  stats_.BeginFrame();
  if (!backend_->PollInput(world_, sample_)) return false;
  if (autoplay_) autoplay_->Drive(sample_);
  if (scripted && !script_.Drive(world_, sample_, &error_)) {
    ScriptFailed(error_);
    return false;
  }
  world_.RunFrame(sample_, backend_->FrameDelta());
  backend_->EndFrame(world_);
  world_.FinishFrame();
  stats_.EndFrame();
  if (world_.DrewThisFrame()) stats_.FirstFrameDrawn();
  ++frames_;
  return Continues();
}

// Leaving by back or by a signal comes before the script's checks, so a run ended that way reports
// no script error.
bool AppSession::Continues() {
  if ((backEndsRun_ && world_.input.BackLeavesApp()) || StopSignals::Received()) return false;
  if (options_.scriptPath.empty()) return true;
  if (!script_.AfterFrame(world_, &error_)) {
    status_ = Fail(error_);
    return false;
  }
  return !script_.Finished();
}

// std::max keeps the graver status: after a script error of 2, a screenshot that fails with 1
// still leaves 2. One failed output does not keep the others from being written.
int AppSession::Finish() {
  if (!started_) return status_;
  if (std::string reason; !options_.screenshotPath.empty() && !SaveScreenshot(world_, stats_, options_.screenshotPath, &reason)) {
    status_ = std::max(status_, Fail("could not save the screenshot to " + options_.screenshotPath + ": " + reason));
  }
  if (!options_.reportPath.empty() && !WriteReport(world_, options_, frames_)) {
    status_ = std::max(status_, Fail("could not write the report to " + options_.reportPath));
  }
  // Null for the headless backend, whose statistics then get no draw path.
  if (auto* window = dynamic_cast<SdlBackend*>(backend_.get())) stats_.SetDrawPath(window->DrawPath());
  if (!options_.frameStatsPath.empty() && !stats_.Write(options_.frameStatsPath)) {
    status_ = std::max(status_, Fail("could not write the frame statistics to " + options_.frameStatsPath));
  }
  prefs_->Checkpoint();
  // 128 + the signal, as a shell reports a program the signal ended: whoever
  // sent it can tell a stopped run from one that played to its end.
  if (StopSignals::Received()) status_ = 128 + StopSignals::Received();
  return status_;
}

// Finish runs even after a failed Start, since it holds the exit status.
int RunApp(const Options& options, FrameStats::AllocationCounter allocations) {
  AppSession session(options, allocations);
  if (session.Start()) {
    while (session.Frame()) {
    }
  }
  return session.Finish();
}

}  // namespace nf
