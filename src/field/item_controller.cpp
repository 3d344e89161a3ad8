// Falling pickup items: the fall and its two removals, the pickups, and a
// collected coin's spinning flight to the HUD coin counter.
#include "field/item_controller.hpp"

#include <cstddef>
#include <iterator>

#include "field/player_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/camera.hpp"
#include "platform/collider.hpp"
#include "platform/particle_system.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"
#include "progression/items_manager.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

// What a picked-up item adds to the weapon stock, by ItemType; coins go to
// the wallet and hidden guns to the ship, so they add nothing here.
using StockAdd = void (ItemsManager::*)(int);
constexpr StockAdd kStockAdd[] = {
    nullptr,                     // COIN
    nullptr,                     // HIDDEN_GUNS
    &ItemsManager::AddMissile,   // MISSILE
    &ItemsManager::AddBomb,      // BOMB
    &ItemsManager::AddLaser,     // LASER
};
static_assert(std::size(kStockAdd) == static_cast<std::size_t>(ItemType::LASER) + 1, "one entry per item type");

}  // namespace

Vec2 ItemController::CoinTargetWorldPos() const {
  if (coinTargetWorldPos) return coinTargetWorldPos();
  return GetWorld().MainCamera()->ViewportToWorldPoint({1, 1, 0}).xy();
}

void ItemController::MoveDown() {
  stopFalling = false;
  if (!spRender) spRender = GetComponent<SpriteRenderer>();
  StartSequence(Falling());
}

void ItemController::FallStep() {
  const Vec3 p = GetTransform().Position();
  GetTransform().SetPosition({p.x, p.y - fallingSpeed * GetWorld().time.Delta(), 0});
}

Sequence ItemController::Falling() {
  if (!Object().ActiveInHierarchy() || stopFalling) co_return;
  FallStep();
  co_await NextFrame();
  for (;;) {
    // Only the revive offer clears items; after a game over they fall on.
    if (GameManager::Instance->GameState() == GameState::Revive) {
      Object().SetActive(false);
      co_return;
    }
    const float y = GetTransform().Position().y;
    if (y + spRender->WorldBounds().size.y < PlayerController::Instance->limitBottom) {
      Object().SetActive(false);
      co_return;
    }
    if (!Object().ActiveInHierarchy() || stopFalling) co_return;
    FallStep();
    co_await NextFrame();
  }
}

void ItemController::OnContactBegin(Collider& other) {
  if (!other.Object().CompareTag("Player")) return;
  // A coin on its way to the counter is off the field already.
  if (itemType == ItemType::COIN && stopFalling) return;
  ServiceRegistry::Instance->Sound().Play(SoundCue::Item);
  ++GameManager::counts.itemsCollected;
  if (itemType == ItemType::COIN) {
    stopFalling = true;
    ServiceRegistry::Instance->Coins().Add(1);
    if (sparkle) sparkle->Play();
    StartSequence(MoveToCoinImg());
    return;
  }
  const auto kind = static_cast<std::size_t>(itemType);
  if (kind < std::size(kStockAdd) && kStockAdd[kind]) (ItemsManager::Instance->*kStockAdd[kind])(1);
  Object().SetActive(false);
}

void ItemController::FlightStep(Vec2 start, Vec2 end, float& t) {
  const float dt = GetWorld().time.Delta();
  t += dt;
  const float p = Clamp01(t / kCoinFlightSeconds);
  GetTransform().SetPosition({start.x + (end.x - start.x) * p, start.y + (end.y - start.y) * p, 0});
  const Vec3 e = GetTransform().EulerAngles();
  GetTransform().SetEulerAngles({e.x, e.y + kCoinSpinDegreesPerSecond * dt, e.z});
}

Sequence ItemController::MoveToCoinImg() {
  // The icon's place at pickup time: the flight does not chase a moving HUD.
  const Vec2 end = CoinTargetWorldPos();
  const Vec2 start = GetTransform().Position().xy();
  float t = 0;
  FlightStep(start, end, t);
  co_await NextFrame();
  while (t < kCoinFlightSeconds) {
    FlightStep(start, end, t);
    co_await NextFrame();
  }
  GetTransform().SetEulerAngles({0, 0, 0});
  Object().SetActive(false);
}

}  // namespace nf
