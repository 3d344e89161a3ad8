// Benchmarks of the preference store: a committed write and a read, with a
// count of SQLite's own heap allocations per write.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/preference_store.hpp"
#include "platform/sqlite_memory.hpp"

namespace {

// SQLite's allocator can only be swapped before the library starts, so this
// runs during static initialisation; if something started SQLite first, the
// count is simply not reported. It wraps the game's own allocator, installed
// first, which the store would otherwise put in its place at open.
std::atomic<long long> sqlite_allocations{0};
sqlite3_mem_methods default_methods{};

void* CountingMalloc(int size) {
  sqlite_allocations.fetch_add(1, std::memory_order_relaxed);
  return default_methods.xMalloc(size);
}
void* CountingRealloc(void* old, int size) {
  sqlite_allocations.fetch_add(1, std::memory_order_relaxed);
  return default_methods.xRealloc(old, size);
}

bool InstallCountingAllocator() {
  nf::InstallSqliteMemory();
  if (sqlite3_config(SQLITE_CONFIG_GETMALLOC, &default_methods) != SQLITE_OK) return false;
  sqlite3_mem_methods counting = default_methods;
  counting.xMalloc = CountingMalloc;
  counting.xRealloc = CountingRealloc;
  return sqlite3_config(SQLITE_CONFIG_MALLOC, &counting) == SQLITE_OK;
}
const bool counting_installed = InstallCountingAllocator();

// Debian's SQLite is built without lookaside memory, so each statement step
// still asks for memory for its cursors (from the game's recycling
// allocator, not the heap); this counter keeps that visible.
void ReportAllocations(benchmark::State& state, long long before) {
  if (!counting_installed) return;
  state.counters["sqlite_allocs_per_op"] = benchmark::Counter(
      static_cast<double>(sqlite_allocations.load() - before), benchmark::Counter::kAvgIterations);
}

// A store in a fresh temporary folder, removed with it.
class TempStore {
 public:
  TempStore() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/prefs-bench-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    dir_ = pattern;
    std::string error;
    store_ = nf::PreferenceStore::Open(dir_ + "/prefs.db", &error);
  }
  ~TempStore() {
    store_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  nf::PreferenceStore* get() const { return store_.get(); }

 private:
  std::string dir_;
  std::unique_ptr<nf::PreferenceStore> store_;
};

// The game checkpoints at calm moments; without it the log would grow by a
// page per write for the whole run, so the benchmark does the same, untimed.
constexpr int kWritesPerCheckpoint = 1000;

void BM_PreferenceWrite(benchmark::State& state) {
  TempStore temp;
  nf::PreferenceStore* store = temp.get();
  if (store == nullptr) {
    state.SkipWithError("could not open a store in a temporary folder");
    return;
  }
  store->SetInt("BEST_SCORE", 0);  // warm-up: the row and its page exist
  int value = 0;
  int since_checkpoint = 0;
  const long long allocations_before = sqlite_allocations.load();
  for (auto _ : state) {
    store->SetInt("BEST_SCORE", ++value);
    if (++since_checkpoint == kWritesPerCheckpoint) {
      state.PauseTiming();
      store->Checkpoint();
      since_checkpoint = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  ReportAllocations(state, allocations_before);
}
BENCHMARK(BM_PreferenceWrite)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// In the game a commit follows a frame's work, which has pushed SQLite's code
// and data out of the processor's caches: the cost that counts in play.
// Each commit here follows a walk over more memory than the caches hold.
void BM_PreferenceWriteAfterAFrame(benchmark::State& state) {
  TempStore temp;
  nf::PreferenceStore* store = temp.get();
  if (store == nullptr) {
    state.SkipWithError("could not open a store in a temporary folder");
    return;
  }
  std::vector<char> frame(std::size_t{8} << 20);
  store->SetInt("BEST_SCORE", 0);
  int value = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < frame.size(); i += 64) frame[i] = static_cast<char>(frame[i] + 1);
    const auto start = std::chrono::steady_clock::now();
    // As a frame of play does it: a batch around the best score's write.
    store->BeginBatch();
    store->SetInt("BEST_SCORE", ++value);
    store->EndBatch();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  benchmark::DoNotOptimize(frame.data());
}
BENCHMARK(BM_PreferenceWriteAfterAFrame)
    ->UseManualTime()
    ->Iterations(3000)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The weapon stock is read from the store every frame for the HUD.
void BM_PreferenceRead(benchmark::State& state) {
  TempStore temp;
  nf::PreferenceStore* store = temp.get();
  if (store == nullptr) {
    state.SkipWithError("could not open a store in a temporary folder");
    return;
  }
  store->SetInt("MISSILE", 3);
  long long sum = 0;
  const long long allocations_before = sqlite_allocations.load();
  for (auto _ : state) {
    sum += store->GetInt("MISSILE");
    benchmark::DoNotOptimize(sum);
  }
  ReportAllocations(state, allocations_before);
}
BENCHMARK(BM_PreferenceRead)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace
