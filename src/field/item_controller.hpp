// ItemController: a falling pickup item (coin or power-up) that the ship
// collects; a collected coin spins on its way to the HUD coin counter.
#pragma once
#include <functional>

#include "field/item_type.hpp"
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/sequence.hpp"

namespace nf {

class ParticleSystem;
class SpriteRenderer;

class ItemController : public Component {
 public:
  // Where a collected coin flies to, in world units: the HUD coin icon. The
  // HUD fills it in; while it is empty (the default) coins fly to the top
  // right corner of the screen.
  static inline std::function<Vec2()> coinTargetWorldPos;
  static void ResetStatics() { coinTargetWorldPos = nullptr; }
  // The flight target now: the hook's answer, or the screen's top right corner.
  Vec2 CoinTargetWorldPos() const;

  static constexpr float kCoinFlightSeconds = 1.0f;
  static constexpr float kCoinSpinDegreesPerSecond = 350.0f;

  // Template: the kind of the item, one per template object.
  ItemType itemType = ItemType::COIN;
  // World units per second; set by whoever drops the item, overwritten by the
  // speed escalation, read anew every frame.
  float fallingSpeed = 0;
  // Template: the item's own SpriteRenderer (world bounds). Taken from the
  // item's object by MoveDown when left unset.
  SpriteRenderer* spRender = nullptr;
  // Template, coins only: the sparkle a pickup plays where the coin is taken.
  // Eye only; none on power-ups.
  ParticleSystem* sparkle = nullptr;
  // Set when a coin is collected, so that its fall ends; cleared by MoveDown.
  bool stopFalling = false;

  // Called once the item is placed, given its speed and activated: starts the fall.
  void MoveDown();
  // The fall, one frame step per frame.
  Sequence Falling();
  // A collected coin's one-second flight to the coin counter.
  Sequence MoveToCoinImg();

  // Template: the item's object carries the tag "Item", a trigger collider
  // (a CircleCollider on the coin, on the layer "Overlap") and its sprite.
  void OnContactBegin(Collider& other) override;

 private:
  void FallStep();
  void FlightStep(Vec2 start, Vec2 end, float& t);
};

}  // namespace nf
