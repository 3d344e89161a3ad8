// The screen controller's per-frame refresh on the real main scene: every
// label written anew, counted for heap allocations (there must be none).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "alloc_counter.hpp"
#include "platform/preference_store.hpp"
#include "platform/world.hpp"
#include "scenes/scene_table.hpp"
#include "services/service_registry.hpp"
#include "ui/ui_manager.hpp"

namespace {

// A main scene on a store in a fresh temporary folder, removed with it.
class MainSceneWorld {
 public:
  MainSceneWorld() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/ui-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    std::string error;
    store_ = nf::PreferenceStore::Open(dir_ + "/prefs.db", &error);
    if (!store_) return;
    world_ = std::make_unique<nf::World>(1);
    world_->SetPrefs(store_.get());
    nf::RegisterScenes(*world_);
    world_->LoadSceneNow(nf::FirstSceneName());
    for (int i = 0; i < 3; ++i) world_->RunFrame({}, 1.0f / 60.0f);
  }
  ~MainSceneWorld() {
    world_.reset();
    store_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool Ready() const { return world_ && nf::UIManager::Instance; }

 private:
  std::string dir_;
  std::unique_ptr<nf::PreferenceStore> store_;
  std::unique_ptr<nf::World> world_;
};

void BM_UiRefresh(benchmark::State& state) {
  MainSceneWorld scene;
  if (!scene.Ready()) {
    state.SkipWithError("the main scene did not load");
    return;
  }
  nf::UIManager& ui = *nf::UIManager::Instance;
  // Long numbers and a running daily countdown: the longest texts the labels get.
  nf::ServiceRegistry::Instance->Score().Add(123456789);
  nf::ServiceRegistry::Instance->Coins().Add(987654321);
  nf::ServiceRegistry::Instance->DailyReward().Restart();
  ui.OnFrame();
  const std::size_t before = nf_bench::AllocationCount();
  for (auto _ : state) ui.OnFrame();
  state.counters["allocs_per_refresh"] = benchmark::Counter(
      static_cast<double>(nf_bench::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UiRefresh);

}  // namespace
