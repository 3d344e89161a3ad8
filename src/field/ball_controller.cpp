// The numbered ball: its fall, the visibility and bottom tests, bullet hits
// with their shrink and score, explosions and the end-of-game step.
#include "field/ball_controller.hpp"

#include <charconv>

#include "field/player_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/camera.hpp"
#include "platform/collider.hpp"
#include "platform/render_system.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"
#include "platform/world_text.hpp"
#include "services/service_registry.hpp"

namespace nf {

void BallController::MoveBall() {
  if (!spRender) spRender = GetComponent<SpriteRenderer>();
  sinking_ = false;
  // A ball of 1 explodes at its first hit and never shrinks; skip the
  // division by zero its factor would be.
  const float scale = GetTransform().LocalScale().x;
  scaleDownFactor = number == 1 ? 0.0f : (scale - GameManager::Instance->minBallScale) / static_cast<float>(number - 1);
  WriteCount(number);
  StartSequence(MoveDown());
}

void BallController::FallStep() {
  const Vec3 p = GetTransform().Position();
  GetTransform().SetPosition({p.x, p.y - fallingSpeed * GetWorld().time.Delta(), 0});
}

void BallController::CheckVisible() {
  const Vec3 p = GetTransform().Position();
  const float h = spRender->WorldBounds().size.y;
  const Vec3 lowerEdge = GetWorld().MainCamera()->WorldToViewportPoint({p.x, p.y - h * 0.5f, 0});
  if (lowerEdge.y < 1) isVisible_ = true;
}

Sequence BallController::MoveDown() {
  if (!Object().ActiveInHierarchy()) co_return;
  FallStep();
  co_await NextFrame();
  for (;;) {
    if (GameManager::Instance->GameState() != GameState::Playing) {
      DisableObject();  // the field clears; nothing drops on this path
      co_return;
    }
    if (!isVisible_) CheckVisible();
    // The whole height above the position, not half: the ball is well below
    // the line before the game ends.
    const float y = GetTransform().Position().y;
    if (y + spRender->WorldBounds().size.y < PlayerController::Instance->limitBottom) {
      sinking_ = true;
      StartSequence(SetGameOver());
      co_return;
    }
    if (!Object().ActiveInHierarchy()) co_return;
    FallStep();
    co_await NextFrame();
  }
}

bool BallController::RewardedVideoReady() const { return rewardedVideoReady && rewardedVideoReady(); }

Sequence BallController::SetGameOver() {
  // The capture belongs to this ball and writes at the end of this frame,
  // before the ball is deactivated on the next one.
  StartSequence(ServiceRegistry::Instance->Share().CaptureScreenshot());
  co_await NextFrame();
  DisableObject();
  GetWorld().Render().Shake().Kick(GetWorld().time.Now(), kLostBallShake);
  GameManager& game = *GameManager::Instance;
  // Two balls can sink in the same frame; the first one decides, and the
  // second neither replays the game-over cue nor overrules that decision.
  if (game.GameState() != GameState::Playing) co_return;
  if (!game.IsRevive() && RewardedVideoReady()) {
    game.Revive();
  } else {
    game.GameOver();
  }
}

void BallController::DisableObject() {
  ServiceRegistry::Instance->Sound().Play(SoundCue::BallExplode);
  const Vec3 p = GetTransform().Position();
  GameManager::Instance->PlayBallExplode({p.x, p.y, 0});
  Object().SetActive(false);
  isVisible_ = false;
}

int BallController::LiveCount() const {
  const std::string& text = numberText->text;
  int count = 0;
  std::from_chars(text.data(), text.data() + text.size(), count);
  return count;
}

void BallController::WriteCount(int count) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
  numberText->text.assign(digits, end);  // short enough to stay in the string's own buffer
}

void BallController::OnContactBegin(Collider& other) {
  if (!isVisible_ || sinking_) return;
  const SceneObject& o = other.Object();
  if (o.CompareTag("Bullet")) {
    // A count of 1 is the final hit; below 1 only a set-up that spawns a 0
    // could give, and such a ball must still be destroyable.
    if (LiveCount() > 1) {
      ScoringHit();
      return;
    }
  } else if (!o.CompareTag("Destroy")) {
    return;
  }
  FinalHit();
}

void BallController::ScoringHit() {
  const float minScale = GameManager::Instance->minBallScale;
  float s = GetTransform().LocalScale().x - scaleDownFactor;
  if (s < minScale) s = minScale;
  GetTransform().SetLocalScale({s, s, 1});
  WriteCount(LiveCount() - 1);
  ServiceRegistry::Instance->Score().Add(1);
  StartHitFlash();
}

void BallController::FinalHit() {
  const Vec3 p = GetTransform().Position();
  ++GameManager::counts.ballsDestroyed;
  DisableObject();
  GameManager::Instance->CreateBoostUp({p.x, p.y, 0});
}

void BallController::StartHitFlash() {
  flashLeft_ = kFlashSeconds;
  if (spRender) spRender->flash = {1, 1, 1, 0.85f};
  numberText->Pop(kNumberPop, kNumberPopSeconds);
}

void BallController::EndHitFlash() {
  flashLeft_ = 0;
  if (spRender) spRender->flash.a = 0;
}

void BallController::OnFrame() {
  if (flashLeft_ <= 0) return;
  flashLeft_ -= GetWorld().time.Delta();
  if (flashLeft_ <= 0) EndHitFlash();
}

void BallController::OnDisable() { EndHitFlash(); }

}  // namespace nf
