// The spawner that drops balls and coins in from above the screen wherever the
// spawn line has room, and the escalation of the common falling speed.
#include "field/ball_controller.hpp"
#include "field/item_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/collider.hpp"
#include "platform/layers.hpp"
#include "platform/physics_world.hpp"
#include "platform/scene_object.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world.hpp"
#include "progression/difficultylevel.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

// Only the first four bands are ever consulted; more entries never matter.
constexpr std::size_t kConsultedBands = 4;

}  // namespace

bool GameManager::SpawnPointFree(const SceneObject& object, float radius) const {
  constexpr unsigned overlapMask = LayerMask("Overlap");
  return GetWorld().Physics().OverlapCircle(object.transform.Position().xy(), radius, overlapMask) == nullptr;
}

void GameManager::DressBall(BallController& ball, float s) {
  Random& random = GetWorld().random;
  ball.Object().transform.SetLocalScale({s, s, 0});
  SpriteRenderer* sprite = ball.spRender ? ball.spRender : ball.GetComponent<SpriteRenderer>();
  sprite->color = ballColors[static_cast<std::size_t>(random.Range(0, static_cast<int>(ballColors.size())))];
  // The last matching band wins; with none, the number from the ball's last use stays.
  for (std::size_t i = 0; i < kConsultedBands && i < ballNumberConfig.size(); ++i) {
    const BallNumberConfig& band = ballNumberConfig[i];
    if (s >= band.MinScale && s < band.MaxScale) {
      ball.number = random.Range(band.MinNumber, band.MaxNumber) * Difficultylevel::difficultyLvl;
    }
  }
}

Sequence GameManager::CreateBalls() {
  Random& random = GetWorld().random;
  // The state is looked at only before each new object: one that is waiting
  // for room is placed even if play has ended meanwhile.
  while (gameState_ == nf::GameState::Playing) {
    const float x = random.Range(leftPoint, rightPoint);
    if (random.Value() <= coinFequency) {
      ItemController* coin = GetCoinItem();
      SceneObject& object = coin->Object();
      CircleCollider* collider = coin->GetComponent<CircleCollider>();
      object.transform.SetPosition({x, yPos, 0});
      coin->fallingSpeed = currentBallFallingSpeed;
      object.SetActive(true);
      // Off while it waits, so the check finds only other objects.
      collider->SetEnabled(false);
      while (!SpawnPointFree(object, collider->radius)) {
        co_await NextFrame();
        object.transform.SetPosition({random.Range(leftPoint, rightPoint), yPos, 0});
      }
      collider->SetEnabled(true);
      coin->MoveDown();
      ++counts.coinsSpawned;
    } else {
      const float s = random.Range(minBallScale, 1.0f);
      BallController* ball = GetBallControl();
      SceneObject& object = ball->Object();
      CircleCollider* collider = ball->GetComponent<CircleCollider>();
      object.transform.SetPosition({x, yPos, 0});
      ball->fallingSpeed = currentBallFallingSpeed;
      DressBall(*ball, s);
      object.SetActive(true);
      collider->SetEnabled(false);
      while (!SpawnPointFree(object, collider->radius)) {
        co_await NextFrame();
        const float retryX = random.Range(leftPoint, rightPoint);
        const float retryScale = random.Range(minBallScale, 1.0f);
        object.transform.SetPosition({retryX, yPos, 0});
        DressBall(*ball, retryScale);
      }
      collider->SetEnabled(true);
      ball->MoveBall();
      ++counts.ballsSpawned;
    }
    co_await NextFrame();
  }
}

Sequence GameManager::IncreaseBallFallingSpeed() {
  while (gameState_ == nf::GameState::Playing) {
    if (!(currentBallFallingSpeed < maxBallFallingSpeed)) {
      currentBallFallingSpeed = maxBallFallingSpeed;
      co_return;
    }
    // Rises on every frame the score stands at a multiple, not once per multiple.
    const int score = ServiceRegistry::Instance->Score().Score();
    if (score != 0 && score % scoreToIncreaseBallFallingSpeed == 0) {
      currentBallFallingSpeed += ballFallingSpeedIncreaseFactor;
      SpreadFallingSpeed();
    }
    co_await NextFrame();
  }
}

void GameManager::SpreadFallingSpeed() {
  for (BallController* ball : listBallControl) {
    if (ball->Object().ActiveInHierarchy()) ball->fallingSpeed = currentBallFallingSpeed;
  }
  // Every item in the scene, pooled or not; a coin still waiting at the spawn
  // line is active and takes the new speed too.
  foundItems_.clear();
  GetWorld().FindAll(foundItems_);
  for (ItemController* item : foundItems_) item->fallingSpeed = currentBallFallingSpeed;
}

}  // namespace nf
