// Trigger physics in a busy field: 60 balls, 400 bullets and 20 items moving
// and coming round through their pools, one physics step per frame; plus a pooled collider
// going out of play and back, and a circle query.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "alloc_counter.hpp"
#include "platform/collider.hpp"
#include "platform/layers.hpp"
#include "platform/physics_world.hpp"
#include "platform/scene.hpp"
#include "platform/world.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kHalfWidth = 5.0f;
constexpr float kHalfHeight = 9.0f;
// Long enough for the slowest ball to come round twice, so that the physics
// world's reused buffers have grown to the busiest mix of contacts this field
// produces.
constexpr int kWarmUpFrames = 3000;

// Counts contacts, as a hit handler would, so delivery is part of the cost.
class HitCounter : public nf::Component {
 public:
  explicit HitCounter(std::int64_t& hits) : hits_(hits) {}
  void OnContactBegin(nf::Collider&) override { ++hits_; }

 private:
  std::int64_t& hits_;
};

struct Mover {
  nf::SceneObject* object;
  nf::Vec2 velocity;
};

class BusyField {
 public:
  BusyField() {
    world.RegisterScene("Field", 0, [this](nf::Scene& s) { Build(s); });
    world.LoadSceneNow("Field");
  }

  void Frame() {
    world.time.BeginFrame(kFrame);
    for (Mover& m : movers) {
      nf::Vec3 p = m.object->transform.Position();
      p.x += m.velocity.x * kFrame;
      p.y += m.velocity.y * kFrame;
      const bool wraps = p.y > kHalfHeight || p.y < -kHalfHeight;
      if (p.y > kHalfHeight) p.y -= 2 * kHalfHeight;
      if (p.y < -kHalfHeight) p.y += 2 * kHalfHeight;
      // Coming back in at the other end is a round trip through the pool, as
      // in play: a move made while on would sweep across the whole field.
      if (wraps) m.object->SetActive(false);
      m.object->transform.SetPosition(p);
      if (wraps) m.object->SetActive(true);
    }
    world.Physics().Step();
  }

  nf::World world{3};
  std::vector<Mover> movers;
  std::vector<nf::SceneObject*> bullets;
  std::int64_t hits = 0;

 private:
  void Add(nf::Scene& s, const char* tag, float radius, nf::Vec2 velocity, int layer) {
    nf::SceneObject& o = s.CreateObject(tag);
    o.SetTag(tag);
    o.SetLayer(layer);
    o.transform.SetPosition({world.random.Range(-kHalfWidth, kHalfWidth), world.random.Range(-kHalfHeight, kHalfHeight), 0});
    o.AddComponent<nf::CircleCollider>().radius = radius;
    o.AddComponent<HitCounter>(hits);
    movers.push_back({&o, velocity});
    if (o.CompareTag("Bullet")) bullets.push_back(&o);
  }

  void Build(nf::Scene& s) {
    const int overlap = nf::NameToLayer("Overlap");
    for (int i = 0; i < 60; ++i) Add(s, "Ball", world.random.Range(0.5f, 1.2f), {0, -world.random.Range(0.8f, 2.0f)}, overlap);
    for (int i = 0; i < 400; ++i) Add(s, "Bullet", 0.08f, {0, 20.0f}, 0);
    for (int i = 0; i < 20; ++i) Add(s, "Item", 0.3f, {0, -1.5f}, 0);
  }
};

void ReportAllocations(benchmark::State& state, std::size_t before, std::int64_t runs,
                       const char* name = "allocs_per_frame") {
  const double allocs = static_cast<double>(nf_bench::AllocationCount() - before);
  state.counters[name] = runs > 0 ? allocs / static_cast<double>(runs) : 0.0;
}

void BM_PhysicsFrame(benchmark::State& state) {
  BusyField field;
  for (int i = 0; i < kWarmUpFrames; ++i) field.Frame();
  const std::int64_t hitsBefore = field.hits;
  const std::size_t before = nf_bench::AllocationCount();
  std::int64_t frames = 0;
  for (auto _ : state) {
    field.Frame();
    ++frames;
  }
  ReportAllocations(state, before, frames);
  state.counters["contacts_kept"] = field.world.Physics().ContactCount();
  state.counters["hits_per_frame"] = static_cast<double>(field.hits - hitsBefore) / static_cast<double>(frames);
}
BENCHMARK(BM_PhysicsFrame)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// A pooled bullet leaving play on a hit and coming back from the pool, with
// the frame around it: the cost of switching a collider off and on.
void BM_PhysicsFrameWithPoolTurnover(benchmark::State& state) {
  BusyField field;
  for (int i = 0; i < kWarmUpFrames; ++i) field.Frame();
  const std::size_t before = nf_bench::AllocationCount();
  std::int64_t frames = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    // Twenty bullets a frame go back to the pool and are fired again.
    for (int i = 0; i < 20; ++i) {
      nf::SceneObject& bullet = *field.bullets[next];
      next = (next + 1) % field.bullets.size();
      bullet.SetActive(false);
      bullet.SetActive(true);
    }
    field.Frame();
    ++frames;
  }
  ReportAllocations(state, before, frames);
}
BENCHMARK(BM_PhysicsFrameWithPoolTurnover)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_OverlapCircle(benchmark::State& state) {
  BusyField field;
  for (int i = 0; i < kWarmUpFrames; ++i) field.Frame();
  const unsigned mask = nf::LayerMask("Overlap");
  const std::size_t before = nf_bench::AllocationCount();
  std::int64_t queries = 0;
  float x = -kHalfWidth;
  for (auto _ : state) {
    benchmark::DoNotOptimize(field.world.Physics().OverlapCircle({x, 0}, 0.6f, mask));
    x = x > kHalfWidth ? -kHalfWidth : x + 0.37f;
    ++queries;
  }
  ReportAllocations(state, before, queries, "allocs_per_query");
}
BENCHMARK(BM_OverlapCircle)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
