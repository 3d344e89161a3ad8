// The bot acts only through what a player has: pointer presses and drags on
// the screen, and the same operations the on-screen buttons call.
#include "app/autoplay.hpp"

#include <cmath>

#include "field/ball_controller.hpp"
#include "field/item_controller.hpp"
#include "field/item_type.hpp"
#include "field/player_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/camera.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "platform/world.hpp"
#include "progression/items_manager.hpp"

namespace nf {
namespace {

// The finger works a strip of the upper right quarter, clear of the weapon
// column and the ship, and lifts to start again at home when it runs out of
// room, as a thumb does on a phone.
constexpr Vec2 kFingerHome{2.2f, 3.0f};
constexpr float kFingerMinX = 0.4f;
constexpr float kFingerMaxX = 4.0f;
constexpr float kMaxStep = 0.45f;  // world units per frame, about a quick thumb
constexpr int kRestartDelayFrames = 30;
constexpr int kCrowdedField = 9;
constexpr int kLaunchCooldownFrames = 240;

// Danger of a ball: the lower and the bigger its number, the sooner it must go.
float Danger(const BallController& ball, float limitBottom) {
  const float height = ball.GetTransform().Position().y - limitBottom;
  return static_cast<float>(ball.number) / std::max(height, 0.5f);
}

}  // namespace

void Autoplay::Drive(InputSample& sample) {
  GameManager* game = GameManager::Instance;
  if (!game) return;
  const int state = static_cast<int>(game->GameState());
  framesInState_ = state == lastState_ ? framesInState_ + 1 : 0;
  lastState_ = state;
  ++frame_;
  // An interstitial covers everything until its close button is tapped. (A
  // rewarded video has one too, but closing that would forfeit its reward.)
  if (SceneObject* card = world_.Ui().FindByName("InterstitialAd"); card && card->ActiveInHierarchy()) {
    TapObject(sample, FindInside(*card, "AdCloseButton"));
    finger_ = Finger::Up;
    return;
  }
  // The window lost focus under the bot: it plays on.
  if (SceneObject* resume = world_.Ui().FindByName("ResumeButton"); resume && resume->ActiveInHierarchy()) {
    TapObject(sample, resume);
    finger_ = Finger::Up;
    return;
  }
  switch (game->GameState()) {
    case GameState::Prepare: Tap(sample, "PlayButton", 20); break;
    case GameState::Playing:
      Steer(sample);
      LaunchWhenCrowded();
      break;
    // Take the offer to continue: the video plays to its end.
    case GameState::Revive: Tap(sample, "ReviveButton", 20); break;
    case GameState::GameOver:
      if (!Tap(sample, "RestartButton", kRestartDelayFrames)) RestartAfterLoss(*game);
      break;
    default: sample.pointerPressed = false;
  }
  if (game->GameState() != GameState::Playing) finger_ = Finger::Up;
}

bool Autoplay::Tap(InputSample& sample, const char* name, int afterFrames) {
  if (framesInState_ < afterFrames) {
    sample.pointerPressed = false;
    return false;
  }
  return TapObject(sample, world_.Ui().FindByName(name));
}

SceneObject* Autoplay::FindInside(SceneObject& root, std::string_view name) {
  for (SceneObject* child : root.Children()) {
    if (child->Name() == name) return child;
    if (SceneObject* found = FindInside(*child, name)) return found;
  }
  return nullptr;
}

bool Autoplay::TapObject(InputSample& sample, SceneObject* element) {
  // A tap: pressed on one frame, released on the next, over the element.
  UIRect* rect = element && element->ActiveInHierarchy() ? element->GetComponent<UIRect>() : nullptr;
  if (!rect) {
    sample.pointerPressed = false;
    return false;
  }
  const ScreenRect r = rect->ScreenRectPx();
  sample.pointerPosition = {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  sample.pointerPressed = frame_ % 2 == 0;
  return true;
}

void Autoplay::PressAt(InputSample& sample, Vec2 world) {
  const Camera* camera = world_.MainCamera();
  fingerWorld_ = world;
  sample.pointerPressed = true;
  sample.pointerPosition = camera->WorldToScreenPoint(world).xy();
}

float Autoplay::TargetX() const {
  const PlayerController* ship = PlayerController::Instance;
  float best = -1;
  float target = ship->GetTransform().Position().x;
  for (BallController* ball : GameManager::Instance->listBallControl) {
    if (!ball->Object().ActiveInHierarchy() || !ball->IsVisible()) continue;
    const float danger = Danger(*ball, ship->limitBottom);
    if (danger > best) {
      best = danger;
      target = ball->GetTransform().Position().x;
    }
  }
  // A power-up falling low and close by is worth a detour.
  const Vec3 shipPos = ship->GetTransform().Position();
  for (const auto* pool : {&GameManager::Instance->listHiddenGunsItem, &GameManager::Instance->listMissileItem,
                           &GameManager::Instance->listBombItem, &GameManager::Instance->listLaserItem}) {
    for (ItemController* item : *pool) {
      if (!item->Object().ActiveInHierarchy()) continue;
      const Vec3 p = item->GetTransform().Position();
      if (p.y - shipPos.y < 3.0f && std::fabs(p.x - shipPos.x) < 2.5f) return p.x;
    }
  }
  return target;
}

void Autoplay::Steer(InputSample& sample) {
  const PlayerController* ship = PlayerController::Instance;
  const Camera* camera = world_.MainCamera();
  if (!ship || !camera) return;
  if (finger_ == Finger::Up) {
    PressAt(sample, kFingerHome);
    finger_ = Finger::Pressing;  // the ship does not move on the frame of the press
    return;
  }
  const float dx = Clamp(TargetX() - ship->GetTransform().Position().x, -kMaxStep, kMaxStep);
  const float next = fingerWorld_.x + dx;
  if (next < kFingerMinX || next > kFingerMaxX) {
    // Out of room on this side: lift the finger and put it down again.
    sample.pointerPressed = false;
    finger_ = Finger::Up;
    return;
  }
  PressAt(sample, {next, fingerWorld_.y});
  finger_ = Finger::Dragging;
}

void Autoplay::LaunchWhenCrowded() {
  if (launchCooldown_ > 0) {
    --launchCooldown_;
    return;
  }
  int visible = 0;
  for (BallController* ball : GameManager::Instance->listBallControl) {
    if (ball->Object().ActiveInHierarchy() && ball->IsVisible()) ++visible;
  }
  if (visible < kCrowdedField || !ItemsManager::Instance || !PlayerController::Instance) return;
  // The same operations as the weapon buttons, from the ship's position.
  GameManager& game = *GameManager::Instance;
  const Vec3 from = PlayerController::Instance->GetTransform().Position();
  const ItemsManager& stock = *ItemsManager::Instance;
  if (stock.Bombs() > 0) {
    game.CreateBomb(from);
  } else if (stock.Lasers() > 0) {
    game.CreateLaser(from);
  } else if (stock.Missiles() > 0) {
    game.CreateMissile(from);
  } else {
    return;
  }
  launchCooldown_ = kLaunchCooldownFrames;
}

void Autoplay::RestartAfterLoss(GameManager& game) {
  // Without a restart button on screen: what that button does.
  if (framesInState_ != kRestartDelayFrames * 3) return;
  GameManager::isRestart = true;
  game.LoadScene(world_.ActiveSceneName(), 0);
}

}  // namespace nf
