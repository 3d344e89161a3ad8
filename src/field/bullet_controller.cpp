// The bullet's straight flight, its removal past the screen's margins, and
// its side of a hit: the sound and the hit effect turned towards the ball.
#include "field/bullet_controller.hpp"

#include <cmath>

#include "field/ball_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/camera.hpp"
#include "platform/collider.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"
#include "services/service_registry.hpp"

namespace nf {

bool BulletController::IsPastMargins(Vec3 viewport) {
  constexpr float lo = -kViewportMargin, hi = 1 + kViewportMargin;
  return viewport.x > hi || viewport.x < lo || viewport.y > hi || viewport.y < lo;
}

void BulletController::Step() {
  const Vec3 p = GetTransform().Position();
  const float d = movingSpeed * GetWorld().time.Delta();
  GetTransform().SetPosition({p.x + movingDirection.x * d, p.y + movingDirection.y * d, 0});
}

Sequence BulletController::Moving() {
  if (!Object().ActiveInHierarchy()) co_return;
  FaceFlight();
  Step();
  co_await NextFrame();
  for (;;) {
    const Vec3 viewport = GetWorld().MainCamera()->WorldToViewportPoint(GetTransform().Position());
    if (IsPastMargins(viewport)) {
      Object().SetActive(false);
      co_return;
    }
    if (!Object().ActiveInHierarchy()) co_return;
    Step();
    co_await NextFrame();
  }
}

void BulletController::MoveBullet() { StartSequence(Moving()); }

void BulletController::FaceFlight() {
  // The capsule is drawn pointing up: only its look turns along the flight.
  if (auto* look = Object().GetComponent<SpriteRenderer>(); look && movingDirection.Length() > 0) {
    look->drawDegrees = std::atan2(movingDirection.y, movingDirection.x) * kRadToDeg - 90;
  }
}

void BulletController::OnContactBegin(Collider& other) {
  const SceneObject& o = other.Object();
  if (!o.CompareTag("Ball")) return;
  // A ball still above the screen, or one its own handler has just exploded,
  // lets the bullet fly on.
  if (!o.GetComponent<BallController>()->IsVisible()) return;
  ServiceRegistry::Instance->Sound().Play(SoundCue::BulletHit);
  const Vec2 at = GetTransform().Position().xy();
  const Vec2 hit = other.WorldBounds().ClosestPoint(at);
  const Vec2 look = (o.transform.Position().xy() - at).Normalized();
  GameManager::Instance->PlayBulletExplore({hit.x, hit.y, 0}, look);
  Object().SetActive(false);
}

}  // namespace nf
