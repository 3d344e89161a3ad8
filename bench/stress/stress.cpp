// The `stress` scenario on the real main scene: top upgrades, five guns, a
// bomb relaunched whenever it has gone, 60 balls and 20 items always falling.
// `--scale K` makes it K times the work: K times the balls and items, and
// the ship's volleys fired again from K - 1 more places along its row.
// Prints the timings and counts last, as one JSON object on one line.
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <memory>
#include <vector>

#include "alloc_counter.hpp"
#include "field/ball_controller.hpp"
#include "platform/collider.hpp"
#include "field/boost_up_controller.hpp"
#include "field/bullet_controller.hpp"
#include "field/item_controller.hpp"
#include "field/player_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/headless/headless_backend.hpp"
#include "platform/json_writer.hpp"
#include "platform/particle_system.hpp"
#include "platform/preference_store.hpp"
#include "platform/scene.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"
#include "progression/data_controller.hpp"
#include "progression/game_prefs.hpp"
#include "progression/items_manager.hpp"
#include "scenario/scenario.hpp"
#include "services/coin_wallet.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

constexpr int kBalls = 60;
constexpr int kItems = 20;
constexpr int kMaxScale = 16;
constexpr float kFallSpeed = 3.0f;
constexpr int kWarmupFrames = 300;
constexpr int kMeasuredFrames = 3000;

template <typename T>
bool Live(const T* member) {
  return member->Object().ActiveInHierarchy();
}

template <typename T>
int CountLive(const std::vector<T*>& pool) {
  int live = 0;
  for (const T* member : pool) live += Live(member) ? 1 : 0;
  return live;
}

// Every pool of falling items: the coins and each kind of power-up.
std::array<std::vector<ItemController*>*, 5> ItemPools(GameManager& game) {
  return {&game.listCoin, &game.listMissileItem, &game.listBombItem, &game.listLaserItem, &game.listHiddenGunsItem};
}

int LiveItems(GameManager& game) {
  int live = 0;
  for (const auto* pool : ItemPools(game)) live += CountLive(*pool);
  return live;
}

// Keeps the field full: runs in the frame calls, before the balls' own steps,
// so a ball near the bottom goes back to the top before it could end the game.
class StressDirector : public Component {
 public:
  explicit StressDirector(int scale) : scale_(scale) {}

  void OnFrame() override {
    GameManager& game = *GameManager::Instance;
    PlayerController& ship = *PlayerController::Instance;
    ship.gunCount = 5;
    KeepBalls(game, ship.limitBottom);
    KeepItems(game, ship.limitBottom);
    if (!game.bombControl->Object().ActiveInHierarchy()) {
      ItemsManager::Instance->AddBomb(1);
      game.CreateBomb(ship.GetTransform().Position());
    }
    EchoVolleys(game, ship);
  }

 private:
  // The bullets the ship fired since the last frame, fired again from the
  // other sources, spread evenly across the field at the ship's height.
  void EchoVolleys(GameManager& game, const PlayerController& ship) {
    const int fired = GameManager::counts.bulletsFired - shipFired_;
    const Vec3 at = ship.GetTransform().Position();
    for (int source = 1; source < scale_; ++source) {
      const float x = game.leftPoint + (game.rightPoint - game.leftPoint) * static_cast<float>(source) / scale_;
      for (int i = 0; i < fired; ++i) game.FireBullet({x, at.y, 0}, {0, 1});
    }
    shipFired_ = GameManager::counts.bulletsFired;
  }

  float RandomX(const GameManager& game) { return GetWorld().random.Range(game.leftPoint, game.rightPoint); }

  // Back to the top as a placement, not a move: with its collider off, so
  // that the jump does not sweep through every bullet on the way.
  static void Lift(Component& falling, Vec2 at) {
    Collider* collider = falling.GetComponent<Collider>();
    if (collider) collider->SetEnabled(false);
    falling.GetTransform().SetPosition({at.x, at.y, 0});
    if (collider) collider->SetEnabled(true);
  }

  void KeepBalls(GameManager& game, float bottom) {
    int live = 0;
    for (BallController* ball : game.listBallControl) {
      if (!Live(ball)) continue;
      ++live;
      const Transform& t = ball->GetTransform();
      if (t.Position().y - ball->spRender->WorldBounds().size.y < bottom + 0.5f) Lift(*ball, {RandomX(game), game.yPos});
    }
    Random& random = GetWorld().random;
    for (; live < kBalls * scale_; ++live) {
      BallController* ball = game.GetBallControl();
      const float s = random.Range(game.minBallScale, 1.0f);
      ball->GetTransform().SetLocalScale({s, s, 1});
      ball->GetTransform().SetPosition({RandomX(game), random.Range(game.yPos - 14.0f, game.yPos), 0});
      ball->spRender->color = game.ballColors[static_cast<std::size_t>(random.Range(0, 8))];
      ball->number = random.Range(10, 51);
      ball->fallingSpeed = kFallSpeed;
      ball->Object().SetActive(true);
      ball->MoveBall();
    }
  }

  void KeepItems(GameManager& game, float bottom) {
    // Power-ups the hits drop join the field; one that reaches the bottom
    // while the field is over its count leaves it, so the field stays the
    // size it is meant to be however long the run.
    int live = LiveItems(game);
    const int wanted = kItems * scale_;
    for (auto* pool : ItemPools(game)) {
      for (ItemController* item : *pool) {
        if (!Live(item) || item->GetTransform().Position().y >= bottom + 1.0f) continue;
        if (live > wanted) {
          item->Object().SetActive(false);
          --live;
        } else {
          Lift(*item, {RandomX(game), game.yPos});
        }
      }
    }
    Random& random = GetWorld().random;
    for (; live < wanted; ++live) {
      const int kind = random.Range(0, 5);
      ItemController* item = kind == 0   ? game.GetCoinItem()
                             : kind == 1 ? game.GetMissileItem()
                             : kind == 2 ? game.GetBombItem()
                             : kind == 3 ? game.GetLaserItem()
                                         : game.GetHiddenGunsItem();
      item->GetTransform().SetPosition({RandomX(game), random.Range(game.yPos - 14.0f, game.yPos), 0});
      item->fallingSpeed = kFallSpeed;
      item->Object().SetActive(true);
      item->MoveDown();
    }
  }

  int scale_;
  int shipFired_ = 0;
};

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Bullet-hit bursts started so far, and the particles of every effect alive now.
struct EffectCounts {
  std::uint64_t hits = 0;
  std::size_t sparks = 0;
};

EffectCounts CountEffects() {
  EffectCounts counts;
  const GameManager& game = *GameManager::Instance;
  for (const ParticleSystem* hit : game.listBulletExplode) counts.hits += hit->Bursts();
  for (const auto* pool : {&game.listBulletExplode, &game.listBallExplodeParticle}) {
    for (const ParticleSystem* effect : *pool) counts.sparks += effect->Particles().size();
  }
  return counts;
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

int ScaleFrom(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--scale") == 0) return std::atoi(argv[i + 1]);
  }
  return 1;
}

int Run(int scale) {
  // Declared before the world, which writes to it until its end.
  std::unique_ptr<bench::TempProfile> profile = bench::TempProfile::Create("stress");
  if (!profile) return 1;
  PreferenceStore& prefs = profile->Prefs();
  prefs.SetInt(DataController::SS_Level_PPK, 50);
  prefs.SetInt(DataController::BP_Level_PPK, 50);
  // A player who has played before: the coin balance is there already.
  prefs.SetInt64(CoinWallet::kBalanceKey, 1000);
  int status = 0;
  {
    World world(42);
    HeadlessBackend backend(world);
    bench::BootGame(world, *profile);
    InputSample input;
    world.RunFrame(input, HeadlessBackend::kFrameDelta);
    // Room for this field's peaks, far above a normal game's.
    GameManager::PoolReserve reserve;
    const auto k = static_cast<std::size_t>(scale);
    reserve.balls = 96 * k;
    reserve.bullets = 128 * k;
    reserve.bulletHits = 512 * k;
    reserve.ballExplosions = 96 * k;
    reserve.coins = 64 * k;
    reserve.eachItem = 64 * k;
    GameManager::Instance->ReservePools(reserve);
    GameManager::Instance->PlayingGame();
    // The director places every ball itself: the spawner and the escalation stop.
    GameManager::Instance->StopAllSequences();
    world.ActiveScene().CreateObject("StressDirector").AddComponent<StressDirector>(scale);

    // The warm-up draws too, so that image and label caches are filled as in play.
    for (int i = 0; i < kWarmupFrames; ++i) {
      world.RunFrame(input, HeadlessBackend::kFrameDelta);
      backend.Target().DrawFrame(world);
    }
    std::vector<double> update, frame;
    update.reserve(kMeasuredFrames);
    frame.reserve(kMeasuredFrames);
    // NUMFALL_TRACE_ALLOCATIONS=1: the stack of every allocation in the measured frames.
    if (bench::TraceRequested()) nf_bench::TraceAllocations(true);
    double bulletSum = 0, itemSum = 0, sparkSum = 0;
    const EffectCounts effectsBefore = CountEffects();
    const int firedBefore = GameManager::counts.bulletsFired;
    std::size_t updateAllocations = 0, drawAllocations = 0;
    const PreferenceStore::CommitStats commitsBefore = prefs.Commits();
    for (int i = 0; i < kMeasuredFrames; ++i) {
      const std::size_t a0 = nf_bench::AllocationCount();
      const auto t0 = std::chrono::steady_clock::now();
      world.RunFrame(input, HeadlessBackend::kFrameDelta);
      const auto t1 = std::chrono::steady_clock::now();
      const std::size_t a1 = nf_bench::AllocationCount();
      backend.Target().DrawFrame(world);
      const auto t2 = std::chrono::steady_clock::now();
      updateAllocations += a1 - a0;
      drawAllocations += nf_bench::AllocationCount() - a1;
      update.push_back(Milliseconds(t1 - t0));
      frame.push_back(Milliseconds(t2 - t0));
      bulletSum += CountLive(GameManager::Instance->listBulletControl);
      itemSum += LiveItems(*GameManager::Instance);
      sparkSum += static_cast<double>(CountEffects().sparks);
    }
    const double seconds = kMeasuredFrames * static_cast<double>(HeadlessBackend::kFrameDelta);
    const double fired = GameManager::counts.bulletsFired - firedBefore;
    const double hits = static_cast<double>(CountEffects().hits - effectsBefore.hits);
    nf_bench::TraceAllocations(false);
    const double updateMs = std::accumulate(update.begin(), update.end(), 0.0);
    // The store's cost to the frame: the main thread's own work in it (the
    // hand-off of a commit, or a commit made inline) and its waits for the
    // worker, at the next frame's start at the latest.
    const PreferenceStore::CommitStats& commitsAfter = prefs.Commits();
    const double storeWorkMs = (commitsAfter.mainSeconds - commitsBefore.mainSeconds) * 1000;
    const double storeWaitMs = (commitsAfter.waitSeconds - commitsBefore.waitSeconds) * 1000;
    const double storeMs = storeWorkMs + storeWaitMs;
    const auto commits = static_cast<double>(prefs.Commits().commits - commitsBefore.commits);
    std::fprintf(stderr, "stress: allocations per frame: update %.2f, drawing %.2f\n",
                 static_cast<double>(updateAllocations) / kMeasuredFrames,
                 static_cast<double>(drawAllocations) / kMeasuredFrames);
    const std::size_t allocations = updateAllocations + drawAllocations;
    if (GameManager::Instance->GameState() != GameState::Playing) {
      std::fprintf(stderr, "stress: the game left Playing; the numbers are not of a full field\n");
      status = 1;
    }
    JsonWriter json;
    json.BeginObject()
        .Field("scale", static_cast<std::int64_t>(scale))
        .Field("update_ms_median", bench::Percentile(update, 0.5))
        .Field("update_ms_p99", bench::Percentile(update, 0.99))
        .Field("frame_ms_median", bench::Percentile(frame, 0.5))
        .Field("frame_ms_p99", bench::Percentile(frame, 0.99))
        .Field("live_bullets_mean", bulletSum / kMeasuredFrames)
        .Field("live_items_mean", itemSum / kMeasuredFrames)
        .Field("bullets_fired_per_second", fired / seconds)
        .Field("hits_per_second", hits / seconds)
        .Field("sparks_alive_mean", sparkSum / kMeasuredFrames)
        .Field("allocations_per_frame", static_cast<double>(allocations) / kMeasuredFrames)
        .Field("store_commits_per_frame", commits / kMeasuredFrames)
        .Field("store_share_of_update", updateMs > 0 ? storeMs / updateMs : 0)
        .Field("store_work_share", updateMs > 0 ? storeWorkMs / updateMs : 0)
        .Field("store_wait_share", updateMs > 0 ? storeWaitMs / updateMs : 0)
        .Field("rss_headless_mb", PeakRssMb())
        .EndObject();
    std::printf("%s\n", json.Text().c_str());
  }
  return status;
}

}  // namespace
}  // namespace nf

int main(int argc, char** argv) {
  const int scale = nf::ScaleFrom(argc, argv);
  if (scale < 1 || scale > nf::kMaxScale) {
    std::fprintf(stderr, "stress: --scale takes a whole number from 1 to %d\n", nf::kMaxScale);
    return 2;
  }
  return nf::Run(scale);
}
