// The launched weapons' flight, the bomb's bullet spray and its spin.
#include "field/boost_up_controller.hpp"

#include <cmath>

#include "flow/game_manager.hpp"
#include "platform/camera.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"
#include "progression/data_controller.hpp"

namespace nf {
namespace {

// Rising speeds by weapon kind, read from the game's tunables at launch.
constexpr float GameManager::* kSpeeds[] = {
    &GameManager::missileMovingSpeed,  // MISSILE
    &GameManager::bombMovingSpeed,     // BOMB
    &GameManager::laserMovingSpeed,    // LASER
};

// A weapon leaves the field once its centre is this far up the viewport.
constexpr float kLeaveViewportY = 1.1f;
constexpr float kSpinDegreesPerSecond = 150.0f;
// The bomb's volley pulse: drawn this much larger, easing back at this rate.
constexpr float kPulseScale = 1.3f;
constexpr float kPulseEasePerSecond = 10.0f;

}  // namespace

const Vec2 BoostUpController::kBombDirectionTable[kBombDirections] = {
    {0, 1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1},
};

void BoostUpController::MoveUp() {
  StartSequence(Moving());
  if (boostUpType != BoostUpType::BOMB) return;
  if (!spRender) spRender = GetComponent<SpriteRenderer>();
  if (listDirection.empty()) listDirection.assign(std::begin(kBombDirectionTable), std::end(kBombDirectionTable));
  StartSequence(Fire());
  StartSequence(Rotate());
}

float BoostUpController::Speed() const {
  const auto kind = static_cast<int>(boostUpType);
  if (kind < 0 || kind >= static_cast<int>(std::size(kSpeeds))) return 0;
  return GameManager::Instance->*kSpeeds[kind];
}

bool BoostUpController::Active() const { return Object().ActiveInHierarchy(); }

Sequence BoostUpController::Moving() {
  // The speed is fixed for the whole flight.
  const float speed = Speed();
  Transform& t = GetTransform();
  bool first = true;
  for (;;) {
    if (!first) {
      if (GameManager::Instance->GameState() == GameState::Revive) {
        Object().SetActive(false);
        co_return;
      }
      if (GetWorld().MainCamera()->WorldToViewportPoint(t.Position()).y >= kLeaveViewportY) {
        Object().SetActive(false);
        co_return;
      }
    }
    first = false;
    if (!Active()) co_return;
    const Vec3 p = t.Position();
    t.SetPosition({p.x, p.y + speed * GetWorld().time.Delta(), 0});
    FlickerFlame();
    co_await NextFrame();
  }
}

Sequence BoostUpController::Fire() {
  while (Active()) {
    for (const Vec2& direction : listDirection) {
      const Vec3 p = GetTransform().Position();
      GameManager::Instance->FireBullet(p, direction);
    }
    if (spRender) spRender->drawScale = kPulseScale;
    co_await Seconds(DataController::GetShootingWaitTime());
  }
}

Sequence BoostUpController::Rotate() {
  while (Active()) {
    // Only the look turns: the firing directions stay fixed in the world.
    Transform& t = GetTransform();
    Vec3 e = t.EulerAngles();
    e.z += kSpinDegreesPerSecond * GetWorld().time.Delta();
    t.SetEulerAngles(e);
    EasePulse();
    co_await NextFrame();
  }
}

// Eye only: the volley pulse fades back to the bomb's plain size.
void BoostUpController::EasePulse() {
  if (!spRender) return;
  const float fade = std::exp(-kPulseEasePerSecond * GetWorld().time.Delta());
  spRender->drawScale = 1.0f + (spRender->drawScale - 1.0f) * fade;
}

// Eye only: the missile's flame shivers in length and brightness.
void BoostUpController::FlickerFlame() {
  if (!flame) return;
  const float now = static_cast<float>(GetWorld().time.Now());
  const float wave = 0.5f * std::sin(now * 47.0f) + 0.5f * std::sin(now * 113.0f);
  flame->drawScale = 1.0f + 0.18f * wave;
  flame->color.a = 0.85f + 0.15f * wave;
}

}  // namespace nf
