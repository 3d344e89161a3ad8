// PlayerController: the player's ship. It follows the game state, takes the
// selected skin, is dragged by the pointer, collects items and fires its guns.
#pragma once
#include "field/player_state.hpp"
#include "flow/game_state.hpp"
#include "platform/component.hpp"
#include "platform/event.hpp"
#include "platform/math.hpp"
#include "platform/sequence.hpp"

namespace nf {

class PolygonCollider;
class SceneObject;
class SpriteRenderer;

// Scene set-up (the ship's recipe): the object carries the tag "Player", a
// SpriteRenderer and a PolygonCollider (the skin's sprite and outline replace
// theirs at every prepare), this component, and five gun children whose
// placement and orientation (local up = firing direction) the recipe chooses.
class PlayerController : public Component {
 public:
  // The live ship of the main scene; set on creation, cleared on destruction.
  static inline PlayerController* Instance = nullptr;
  // Raised with the new player state on every change. Nothing in the game
  // listens; it starts with one empty handler.
  static inline Event<nf::PlayerState> PlayerStateChanged;
  // Between tests.
  static void ResetStatics();

  nf::PlayerState playerState = nf::PlayerState::Die;
  // Recipe: set to the line below which balls end the game and items vanish.
  float limitBottom = -20;
  // Recipe: the highest y the ship may be dragged to.
  float limitTop = -5;
  // Recipe: the five gun objects, children of the ship, each carrying a
  // SpriteRenderer (the centre gun's sprite height sets every muzzle offset).
  SceneObject* centerGun = nullptr;
  SceneObject* leftGun = nullptr;
  SceneObject* rightGun = nullptr;
  SceneObject* rightCenterGun = nullptr;
  SceneObject* leftCenterGun = nullptr;
  // Taken from the ship's own object and the centre gun by PlayerPrepare.
  SpriteRenderer* spRender = nullptr;
  PolygonCollider* polyCollider = nullptr;
  SpriteRenderer* centerGunRender = nullptr;
  Vec2 firstPos;
  float limitLeft = 0;
  float limitRight = 0;
  int gunCount = 1;
  bool allowMove = false;
  SequenceHandle crCoutingHiddenGunsTime;
  float hiddenGunsTime = 0;

  // Recipe (optional, eye only): the engine glow, a SpriteRenderer on a child
  // object drawn under the hull. It shows while the ship shows and flickers
  // through drawScale and colour alpha; nothing in the game reads it.
  SpriteRenderer* engineGlow = nullptr;

  nf::PlayerState PlayerState() const { return playerState; }

  // The firing sequence, started each time the ship comes to life.
  Sequence FireBullets();
  // Counts the hidden-guns time down, then returns to one gun.
  Sequence CRCountingHiddenGunsTime();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnFrame() override;
  void OnContactBegin(Collider& other) override;

 private:
  void SetPlayerState(nf::PlayerState state);
  void OnGameStateChanged(GameState state);
  void PlayerPrepare();
  void PlayerLiving();
  void PlayerDie();
  void ApplySkin();
  void ComputeHorizontalLimits();
  void ShowShip(bool shown);

  void Drag();
  Vec2 PointerWorld() const;
  void StepTowards(Vec2 current);
  void FlickerGlow();

  // Guns (player_controller_guns.cpp).
  SceneObject* GunObject(int slot) const;
  void SetAllGunsActive(bool active, bool livingOrder);
  void ApplyLayout(int count);
  void FireVolley(int count);
  void CollectHiddenGuns();

  SequenceHandle firing_;
  Subscription<GameState> stateChanged_;
};

}  // namespace nf
