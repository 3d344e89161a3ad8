// BulletController: a pooled bullet that flies straight at a constant speed,
// is used up by the first visible ball it touches and leaves the field once
// it is past the screen's edge by a margin.
#pragma once
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/sequence.hpp"

namespace nf {

class BulletController : public Component {
 public:
  // How far past the screen (in viewport units) a bullet may fly before it
  // goes back to its pool; exactly at the margin it still flies.
  static constexpr float kViewportMargin = 0.1f;

  // Set by GameManager::FireBullet at each shot. Not normalised: its length
  // scales the speed (a bomb's diagonal flies sqrt(2) times as fast).
  Vec2 movingDirection;
  // World units per second, set by GameManager::FireBullet.
  float movingSpeed = 0;

  // The flight. GameManager::FireBullet starts it right after activating the bullet.
  Sequence Moving();
  // Starts the flight on this bullet.
  void MoveBullet();

  // Whether a viewport point lies beyond the margins (all four tests strict).
  static bool IsPastMargins(Vec3 viewport);

  // Template (the bullet's recipe): tag "Bullet", a collider and its sprite;
  // nothing on this component needs setting.
  void OnContactBegin(Collider& other) override;

 private:
  void Step();
  void FaceFlight();
};

}  // namespace nf
