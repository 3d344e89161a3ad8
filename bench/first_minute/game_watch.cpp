// Watches a game through what the controller exposes; it changes nothing.
#include "first_minute/game_watch.hpp"

#include "field/ball_controller.hpp"
#include "field/item_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/collider.hpp"
#include "platform/scene_object.hpp"

namespace nf::bench {
namespace {

// The spawner's held object is active with its collider off until its check
// passes; after a frame that leaves one waiting, that frame's try failed.
template <typename Pool>
bool Waiting(const Pool& pool) {
  for (const auto* member : pool) {
    if (!member->Object().ActiveInHierarchy()) continue;
    const auto* collider = member->template GetComponent<CircleCollider>();
    if (collider && !collider->Enabled()) return true;
  }
  return false;
}

}  // namespace

void GameWatch::AfterFrame(const GameManager& game, int score) {
  if (figures_.ended) return;
  const bool playing = game.GameState() == GameState::Playing;
  if (!started_ && !playing) return;
  if (!started_) {
    started_ = true;
    at_ = GameManager::counts;
  }
  if (game.GameState() == GameState::GameOver) {
    figures_.ended = true;
    return;
  }
  ++framesPlaying_;
  figures_.seconds = static_cast<double>(framesPlaying_) / 60.0;
  figures_.score = score;
  if (score >= game.scoreToIncreaseBallFallingSpeed) figures_.escalated = true;
  const GamePlayCounts& now = GameManager::counts;
  figures_.bulletsFired = now.bulletsFired - at_.bulletsFired;
  if (!playing) return;
  if (Waiting(game.listBallControl) || Waiting(game.listCoin)) ++blockedTries_;
  // A frame holds one try at most: after a release the spawner waits a frame.
  figures_.spawnTries = blockedTries_ + (now.ballsSpawned - at_.ballsSpawned) + (now.coinsSpawned - at_.coinsSpawned);
  figures_.blockedTries = blockedTries_;
  CountReleasedBalls(game);
}

void GameWatch::CountReleasedBalls(const GameManager& game) {
  if (released_.size() < game.listBallControl.size()) released_.resize(game.listBallControl.size(), false);
  for (std::size_t i = 0; i < game.listBallControl.size(); ++i) {
    const BallController& ball = *game.listBallControl[i];
    const bool falling = ball.Object().ActiveInHierarchy() && ball.GetComponent<CircleCollider>()->Enabled();
    if (falling && !released_[i]) {
      ++figures_.ballsReleased;
      figures_.numbersReleased += ball.number;
    }
    // A pooled ball taken again waits with its collider off: a new ball.
    released_[i] = falling;
  }
}

}  // namespace nf::bench
