// The ship's life: the singleton, the reaction to the game state, the skin,
// the pointer drag and the item pickups. The guns live in player_controller_guns.cpp.
#include "field/player_controller.hpp"

#include <cmath>

#include "field/item_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/camera.hpp"
#include "platform/collider.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/ui_system.hpp"
#include "platform/world.hpp"
#include "services/service_registry.hpp"

namespace nf {

void PlayerController::ResetStatics() {
  Instance = nullptr;
  PlayerStateChanged.Reset();
}

void PlayerController::OnCreate() {
  if (Instance && Instance != this && !Instance->Destroyed()) Instance->Object().DestroyNow();
  Instance = this;
}

void PlayerController::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void PlayerController::OnEnable() {
  stateChanged_ = GameManager::SubscribeGameStateChanged<&PlayerController::OnGameStateChanged>(*this);
}

void PlayerController::OnDisable() { stateChanged_.Release(); }

void PlayerController::SetPlayerState(nf::PlayerState state) {
  if (playerState == state) return;
  playerState = state;
  PlayerStateChanged.Invoke(state);
}

void PlayerController::OnGameStateChanged(GameState state) {
  switch (state) {
    case GameState::Prepare: PlayerPrepare(); break;
    case GameState::Playing: PlayerLiving(); break;
    case GameState::Revive:
    case GameState::GameOver: PlayerDie(); break;
    default: break;  // the reward states leave the ship as it is
  }
}

void PlayerController::PlayerPrepare() {
  SetPlayerState(nf::PlayerState::Prepare);
  spRender = GetComponent<SpriteRenderer>();
  polyCollider = GetComponent<PolygonCollider>();
  centerGunRender = centerGun->GetComponent<SpriteRenderer>();
  ApplySkin();
  // Hidden until play begins; the collider keeps whatever setting it had.
  spRender->SetEnabled(false);
  if (engineGlow) engineGlow->SetEnabled(false);
  SetAllGunsActive(false, false);
  ComputeHorizontalLimits();
}

void PlayerController::PlayerLiving() {
  SetPlayerState(nf::PlayerState::Living);
  gunCount = 1;
  ShowShip(true);
  SetAllGunsActive(true, true);
  // A firing sequence from an earlier life may still be waiting out its shot
  // wait; two of them would double the fire rate.
  StopSequence(firing_);
  firing_ = StartSequence(FireBullets());
}

void PlayerController::PlayerDie() {
  SetPlayerState(nf::PlayerState::Die);
  ShowShip(false);
  SetAllGunsActive(false, true);
}

void PlayerController::ShowShip(bool shown) {
  spRender->SetEnabled(shown);
  polyCollider->SetEnabled(shown);
  if (engineGlow) engineGlow->SetEnabled(shown);
}

void PlayerController::ApplySkin() {
  const ShipSkin& skin = ServiceRegistry::Instance->Characters().SelectedSkin();
  spRender->sprite = skin.sprite;
  polyCollider->SetPoints(skin.outline);
}

void PlayerController::ComputeHorizontalLimits() {
  const Vec3 p = GetWorld().MainCamera()->ScreenToWorldPoint({0, 0, 0});
  const float w = spRender->WorldBounds().size.x;
  limitLeft = p.x + w / 2;
  // The left limit mirrored about x = 0.
  limitRight = std::fabs(p.x) - w / 2;
}

void PlayerController::OnFrame() {
  Drag();
  FlickerGlow();
}

void PlayerController::Drag() {
  const GameManager* game = GameManager::Instance;
  if (!game || game->GameState() != GameState::Playing) return;
  const Input& input = GetWorld().input;
  if (input.PointerDown()) {
    allowMove = false;
    // A press that selected a UI element belongs to the UI, not the ship.
    if (GetWorld().Ui().CurrentSelected() != nullptr) return;
    allowMove = true;
    firstPos = PointerWorld();
  } else if (input.PointerHeld() && allowMove) {
    StepTowards(PointerWorld());
  }
}

Vec2 PlayerController::PointerWorld() const {
  const Vec2 screen = GetWorld().input.PointerPosition();
  return GetWorld().MainCamera()->ScreenToWorldPoint({screen.x, screen.y, 0}).xy();
}

// The ship moves by the pointer's own movement on each axis (c - p). Stepping
// by the difference of the absolute coordinates instead would lose motion on
// a swipe across the middle: from -0.1 to 0.1 the ship would not move at all.
// Limits are tested before the step, which is never cut short.
void PlayerController::StepTowards(Vec2 c) {
  const Vec2 p = firstPos;
  Transform& t = GetTransform();
  Vec3 pos = t.Position();
  const float dx = c.x - p.x;
  if (dx < 0 ? pos.x > limitLeft : pos.x < limitRight) pos.x += dx;
  t.SetPosition(pos);

  pos = t.Position();
  const float dy = c.y - p.y;
  if (dy < 0 ? pos.y > limitBottom : pos.y < limitTop) pos.y += dy;
  t.SetPosition(pos);
  firstPos = c;
}

// Eye only: two out-of-step waves make the glow shimmer rather than pulse.
void PlayerController::FlickerGlow() {
  if (!engineGlow || !engineGlow->Enabled()) return;
  const float now = static_cast<float>(GetWorld().time.Now());
  const float wave = 0.6f * std::sin(now * 31.0f) + 0.4f * std::sin(now * 83.0f);
  engineGlow->drawScale = 1.0f + 0.12f * wave;
  engineGlow->color.a = 0.8f + 0.2f * wave;
}

void PlayerController::OnContactBegin(Collider& other) {
  SceneObject& object = other.Object();
  if (!object.CompareTag("Item")) return;
  const ItemController* item = object.GetComponent<ItemController>();
  if (!item || item->itemType == ItemType::COIN) return;  // a coin collects itself
  const Vec3 at = object.transform.Position();
  GameManager::Instance->PlayBallExplode({at.x, at.y, 0});
  if (item->itemType == ItemType::HIDDEN_GUNS) CollectHiddenGuns();
}

}  // namespace nf
