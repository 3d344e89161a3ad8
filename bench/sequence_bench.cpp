// Starting and finishing sequences in steady play: the cost of one, and the
// heap allocations it makes (none once the frame pool is warm).
#include <benchmark/benchmark.h>

#include "alloc_counter.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace {

class Owner : public nf::Component {
 public:
  int steps = 0;
  nf::Sequence OneFrame(int bump) {
    steps += bump;
    co_await nf::NextFrame();
    steps += bump;
  }
};

void BM_SequenceStartAndFinish(benchmark::State& state) {
  nf::World world(1);
  world.RegisterScene("Bench", 0, [](nf::Scene& s) { s.CreateObject("owner").AddComponent<Owner>(); });
  world.LoadSceneNow("Bench");
  Owner* owner = world.FindFirst<Owner>();
  const nf::InputSample input;
  constexpr int kPerFrame = 64;
  // Warm up: the slots, the start-order buffer and the frame pool reach their size.
  for (int frame = 0; frame < 10; ++frame) {
    for (int i = 0; i < kPerFrame; ++i) owner->StartSequence(owner->OneFrame(1));
    world.RunFrame(input, 1.0f / 60.0f);
  }
  const std::size_t before = nf_bench::AllocationCount();
  std::int64_t started = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPerFrame; ++i) owner->StartSequence(owner->OneFrame(1));
    world.RunFrame(input, 1.0f / 60.0f);  // each finishes here
    started += kPerFrame;
  }
  const std::size_t allocations = nf_bench::AllocationCount() - before;
  state.SetItemsProcessed(started);
  state.counters["allocs_per_sequence"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(started));
  benchmark::DoNotOptimize(owner->steps);
}
BENCHMARK(BM_SequenceStartAndFinish)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
