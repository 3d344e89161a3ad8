// Drawing a busy field offscreen at 540 x 960 with the game's own art: 60
// tinted balls with gloss and numbers, 20 items, bullets, a spinning bomb,
// explosions with rings and sparks, and the starry sky. Only the draw is timed.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "alloc_counter.hpp"
#include "platform/camera.hpp"
#include "platform/headless/offscreen_target.hpp"
#include "platform/particle_system.hpp"
#include "platform/scene.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"
#include "platform/world_text.hpp"
#include "scenes/art/art.hpp"

namespace {

// Both the time given to RunFrame and the step used by Move, so drawn motion and world time
// advance together: a bullet at speed 20 rises a third of a unit per frame.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kBalls = 60, kItems = 20, kBullets = 24, kExplosions = 40;
// A view 16 units high on a 540 x 960 target is 9 wide, at 60 pixels per unit; change the target's
// shape and kHalfWidth has to follow.
constexpr float kHalfWidth = 4.5f, kHalfHeight = 8;
constexpr int kWarmUpFrames = 120;  // every explosion under way, every glyph seen

// Moves the field on between drawn frames, as play would: balls and items
// fall and come back at the top, bullets rise, the bomb spins, and each
// explosion starts again when it is over.
class FieldMotion : public nf::Component {
 public:
  // Speed is in units per second and positive downwards; OnFrame negates it for Move.
  struct Faller {
    nf::SceneObject* object;
    float speed;
  };
  std::vector<Faller> fallers;
  std::vector<nf::SceneObject*> bullets;
  std::vector<nf::ParticleSystem*> explosions;
  // Build has to set this before the first frame, since OnFrame uses it without a null check.
  nf::SceneObject* bomb = nullptr;

  void OnFrame() override {
    for (Faller& f : fallers) Move(*f.object, -f.speed);
    for (nf::SceneObject* b : bullets) Move(*b, 20);
    // A fixed turn per frame, not scaled by kFrame as the moves are.
    bomb->transform.SetEulerAngles({0, 0, bomb->transform.EulerAngles().z + 6});
    for (nf::ParticleSystem* e : explosions) {
      if (!e->IsPlaying()) e->Play();
    }
  }

 private:
  // Wraps over 18 units, from -9 to 9, one unit beyond the view at each end, and keeps the
  // overshoot: a ball at -9.02 returns at 8.98, so spacing survives the jump.
  static void Move(nf::SceneObject& o, float speed) {
    nf::Vec3 p = o.transform.Position();
    p.y += speed * kFrame;
    if (p.y < -kHalfHeight - 1) p.y += 2 * kHalfHeight + 2;
    if (p.y > kHalfHeight + 1) p.y -= 2 * kHalfHeight + 2;
    o.transform.SetPosition(p);
  }
};

class BusySky {
 public:
  // The members below are initialized before this body runs. The screen size is set ahead of the
  // load so that Build sees it, and the builder captures this, so a BusySky must not be moved.
  BusySky() {
    world.screen = {540, 960};
    world.RegisterScene("Field", 0, [this](nf::Scene& s) { Build(s); });
    world.LoadSceneNow("Field");
  }

  void Step() { world.RunFrame(input, kFrame); }
  void Draw() { target.DrawFrame(world); }

  // The fixed seed gives each run the same field. Build draws from this generator in sequence, so
  // an added or reordered random call changes what comes after it.
  nf::World world{11};
  nf::OffscreenTarget target{nf::ScreenSize{540, 960}};

 private:
  // Braces evaluate left to right, so x takes its random number before y.
  nf::Vec3 Anywhere() {
    return {world.random.Range(-kHalfWidth, kHalfWidth), world.random.Range(-kHalfHeight, kHalfHeight), 0};
  }

  // Gloss and number are children of the ball, so moving the ball carries them along and just the
  // ball joins the fallers. Sorting orders 10, 11 and 12 stack them.
  void AddBall(nf::Scene& s, FieldMotion& motion, nf::Color color, int number) {
    nf::SceneObject& ball = s.CreateObject("Ball");
    const float scale = world.random.Range(0.3f, 1.0f);
    ball.transform.SetPosition(Anywhere());
    ball.transform.SetLocalScale({scale, scale, 1});
    ball.AddComponent<nf::SpriteRenderer>(nf::art::BallSprite(), 10).color = color;
    s.CreateObject("Gloss", &ball).AddComponent<nf::SpriteRenderer>(nf::art::BallGlossSprite(), 11);
    auto& label = s.CreateObject("Number", &ball).AddComponent<nf::WorldText>();
    label.text = std::to_string(number);
    label.worldHeight = 0.9f * nf::art::kBallRadius;
    label.sortingOrder = 12;
    motion.fallers.push_back({&ball, world.random.Range(1.0f, 3.0f)});
  }

  void Build(nf::Scene& s) {
    nf::SceneObject& cam = s.CreateObject("Main Camera");
    cam.AddComponent<nf::Camera>().orthographicSize = kHalfHeight;
    world.Render().background = nf::art::MakeBackground(world);
    // This reference, and the raw pointers stored through it, must stay valid while Build creates
    // more objects.
    auto& motion = s.CreateObject("Motion").AddComponent<FieldMotion>();

    const std::vector<nf::Color> palette = nf::art::BallPalette();
    // Numbers run from 1 to 50 and then restart, so the last ten balls repeat 1 to 10. The palette
    // must not be empty, or the modulo divides by zero.
    for (int i = 0; i < kBalls; ++i) AddBall(s, motion, palette[static_cast<std::size_t>(i) % palette.size()], 1 + i % 50);
    const nf::SpritePtr items[] = {nf::art::CoinSprite(), nf::art::ItemBadgeSprite(nf::art::BadgeKind::Missile),
                                   nf::art::ItemBadgeSprite(nf::art::BadgeKind::Bomb),
                                   nf::art::ItemBadgeSprite(nf::art::BadgeKind::Laser),
                                   nf::art::ItemBadgeSprite(nf::art::BadgeKind::HiddenGuns)};
    for (int i = 0; i < kItems; ++i) {
      nf::SceneObject& item = s.CreateObject("Item");
      item.transform.SetPosition(Anywhere());
      // The 5 is the length of items and must change with it; 20 items make four of each.
      item.AddComponent<nf::SpriteRenderer>(items[i % 5], 8);
      motion.fallers.push_back({&item, 3});
    }
    for (int i = 0; i < kBullets; ++i) {
      nf::SceneObject& bullet = s.CreateObject("Bullet");
      bullet.transform.SetPosition(Anywhere());
      bullet.AddComponent<nf::SpriteRenderer>(nf::art::BulletSprite(), 5);
      motion.bullets.push_back(&bullet);
    }
    motion.bomb = &s.CreateObject("Bomb");
    motion.bomb->AddComponent<nf::SpriteRenderer>(nf::art::BombSprite(), 20);
    // Lifetime multipliers run from 1 to 1.78. Play is not called here: FieldMotion starts a burst
    // it finds idle.
    for (int i = 0; i < kExplosions; ++i) {
      nf::SceneObject& effect = s.CreateObject("Explosion");
      effect.transform.SetPosition(Anywhere());
      auto& burst = effect.AddComponent<nf::ParticleSystem>();
      nf::art::SetupBallExplosion(burst);
      nf::art::TintBallExplosion(burst, palette[static_cast<std::size_t>(i) % palette.size()]);
      // Started apart, so the bursts are at every age at once.
      burst.main.startLifetimeMultiplier = 1 + 0.02f * static_cast<float>(i);
      motion.explosions.push_back(&burst);
    }
  }

  nf::InputSample input;
};

// Each call builds and warms up its own field before the timed loop, so setup stays out of the
// result.
void BM_DrawStressFrame(benchmark::State& state) {
  BusySky sky;
  if (!sky.target.Ok()) {
    state.SkipWithError(sky.target.Error().c_str());
    return;
  }
  for (int i = 0; i < kWarmUpFrames; ++i) {
    sky.Step();
    sky.Draw();
  }
  std::size_t allocations = 0;
  std::int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sky.Step();
    // Read after Step, so that moving the field adds neither time nor allocations to the figures
    // for the draw.
    const std::size_t before = nf_bench::AllocationCount();
    state.ResumeTiming();
    sky.Draw();
    allocations += nf_bench::AllocationCount() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_DrawStressFrame)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace
