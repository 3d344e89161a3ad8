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

#include "platform/backend.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/json_writer.hpp"
#include "platform/preference_store.hpp"
#include "platform/sdl/sdl_backend.hpp"
#include "platform/text_cache.hpp"
#include "platform/texture.hpp"
#include "platform/world.hpp"
#include "scenes/scene_table.hpp"
#include "services/leaderboard_account.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "numfall: %s\n", message.c_str());
  return 1;
}

std::unique_ptr<Backend> OpenBackend(World& world, const Options& options, std::string* error) {
  if (options.headless) return std::make_unique<HeadlessBackend>(world);
  return SdlBackend::Open(world, error, {options.vsync});
}

bool SaveScreenshot(World& world, const std::string& path, std::string* error) {
  Texture2D shot(world.screen.width, world.screen.height);
  if (!world.ReadScreen(shot)) {
    error->assign("no frame was drawn");
    return false;
  }
  return shot.SavePng(path, error);
}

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
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int RunApp(const Options& options, FrameStats::AllocationCounter allocations) {
  // Before anything is opened, so that no signal can end the run uncleanly;
  // SDL would turn them into a quit event of the window only.
  const StopSignals stopSignals;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  FrameStats stats(allocations);
  // Declared before the store, so that a temporary folder goes after the store is closed.
  std::optional<DataFolder> dataFolder;
  // Declared before the world so that it outlives every component that writes to it.
  std::unique_ptr<PreferenceStore> prefs;
  World world(options.seed);
  std::string error;
  std::unique_ptr<Backend> backend = OpenBackend(world, options, &error);
  if (!backend) return Fail(error);
  if (TextCache::FindFont(&error).empty()) return Fail(error);

  dataFolder = DataFolder::For(options, &error);
  if (!dataFolder) return Fail(error);
  prefs = PreferenceStore::Open(dataFolder->Path() + "/preferences.db", &error);
  if (!prefs) return Fail(error);

  world.SetPrefs(prefs.get());
  world.SetAudio(&backend->Audio());
  world.SetFrameTarget(&backend->Target());
  LeaderboardAccount::endpoint.url = options.leaderboardUrl;
  RegisterScenes(world);
  world.LoadSceneNow(FirstSceneName());
  // The house ads' fill, before the first frame asks for an ad.
  if (ServiceRegistry::Instance) ServiceRegistry::Instance->SetAdFill(options.adFill, options.seed);

  int status = 0;
  ScriptRunner script;
  const bool scripted = !options.scriptPath.empty();
  // A bad script still gets its report: the run it describes is the one that stopped.
  const auto scriptFailed = [&status](const std::string& message) {
    std::fprintf(stderr, "numfall: %s\n", message.c_str());
    status = 2;
  };
  if (scripted && !ScriptRunner::Load(options.scriptPath, script, &error)) scriptFailed(error);
  std::unique_ptr<Autoplay> autoplay = options.autoplay ? std::make_unique<Autoplay>(world) : nullptr;
  std::uint64_t frames = 0;
  InputSample sample;
  while (status == 0 && (!options.frames || frames < *options.frames)) {
    stats.BeginFrame();
    if (!backend->PollInput(world, sample)) break;
    if (autoplay) autoplay->Drive(sample);
    if (scripted && !script.Drive(world, sample, &error)) {
      scriptFailed(error);
      break;
    }
    world.RunFrame(sample, backend->FrameDelta());
    backend->EndFrame(world);
    stats.EndFrame();
    ++frames;
    if (world.input.BackLeavesApp() || StopSignals::Received()) break;
    if (scripted && !script.AfterFrame(world, &error)) {
      status = Fail(error);
      break;
    }
    if (scripted && script.Finished()) break;
  }

  if (std::string reason; !options.screenshotPath.empty() && !SaveScreenshot(world, options.screenshotPath, &reason)) {
    status = std::max(status, Fail("could not save the screenshot to " + options.screenshotPath + ": " + reason));
  }
  if (!options.reportPath.empty() && !WriteReport(world, options, frames)) {
    status = std::max(status, Fail("could not write the report to " + options.reportPath));
  }
  if (auto* window = dynamic_cast<SdlBackend*>(backend.get())) stats.SetDrawPath(window->DrawPath());
  if (!options.frameStatsPath.empty() && !stats.Write(options.frameStatsPath)) {
    status = std::max(status, Fail("could not write the frame statistics to " + options.frameStatsPath));
  }
  prefs->Checkpoint();
  // 128 + the signal, as a shell reports a program the signal ended: whoever
  // sent it can tell a stopped run from one that played to its end.
  if (StopSignals::Received()) status = 128 + StopSignals::Received();
  return status;
}

}  // namespace nf
