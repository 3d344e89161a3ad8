// BoostUpController: a launched weapon (missile, bomb or laser) that rises
// from the ship until it leaves the top of the screen; the bomb also spins and
// sprays bullets in seven fixed directions.
#pragma once
#include <vector>

#include "field/boost_up_type.hpp"
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/sequence.hpp"

namespace nf {

class SpriteRenderer;

// Scene set-up (one recipe per weapon template): the object carries a
// collider and the tag "Destroy" (that is what explodes balls on contact; the
// weapon has no contact handling of its own), a SpriteRenderer with the
// weapon's look, and this component with `boostUpType` set.
class BoostUpController : public Component {
 public:
  // Recipe: the kind of weapon this template makes.
  BoostUpType boostUpType = BoostUpType::BOMB;
  // Recipe: the weapon's sprite renderer. A bomb without one takes the
  // renderer of its own object at launch.
  SpriteRenderer* spRender = nullptr;
  // The bomb's firing directions, filled at its first launch and kept.
  std::vector<Vec2> listDirection;

  // Recipe (optional, eye only): the missile's flame, a SpriteRenderer on a
  // child below the rocket, flickered while it rises. The bomb pulses its own
  // spRender at each volley; nothing in the game reads either effect.
  SpriteRenderer* flame = nullptr;

  // The bomb's seven directions in firing order (not normalised: the
  // diagonals are √2 long, so their bullets fly √2 times as fast).
  static constexpr int kBombDirections = 7;
  static const Vec2 kBombDirectionTable[kBombDirections];

  // Called by the launch once the object is placed and active.
  void MoveUp();

  Sequence Moving();
  Sequence Fire();
  Sequence Rotate();

 private:
  float Speed() const;
  bool Active() const;
  void FlickerFlame();
  void EasePulse();
};

}  // namespace nf
