// BallController: a numbered ball that falls, becomes hittable once its lower
// edge is on screen, counts down and shrinks with each bullet hit, explodes,
// and ends the game when it sinks below the ship's lower limit.
#pragma once
#include <functional>

#include "platform/component.hpp"
#include "platform/screen_shake.hpp"
#include "platform/sequence.hpp"

namespace nf {

class SpriteRenderer;
class WorldText;

// Template (the ball's recipe): tag "Ball", layer "Overlap", a CircleCollider
// (its radius also sizes the spawn line and the spawner's overlap test), a
// SpriteRenderer whose colour the spawner sets, this component, and a child
// label with a WorldText about 0.9 of the radius tall, drawn above the ball.
class BallController : public Component {
 public:
  // Asked when a ball sinks and the player has not yet continued this game:
  // can a rewarded video be shown now? Empty (the default) answers false, so
  // every loss ends the game until the ad orchestration fills it in.
  static inline std::function<bool()> rewardedVideoReady;
  static void ResetStatics() { rewardedVideoReady = nullptr; }

  // Starting count; the spawner sets it before MoveBall. Hits leave it alone:
  // the live count is the label's text.
  int number = 1;
  // World units per second; the spawner and the speed escalation write it,
  // the fall reads it anew every frame.
  float fallingSpeed = 0;
  // Template: the WorldText on the ball's label child. Shows the live count.
  WorldText* numberText = nullptr;
  // Template: the ball's own SpriteRenderer (world bounds, hit flash). Taken
  // from the ball's object by MoveBall when left unset.
  SpriteRenderer* spRender = nullptr;
  // Uniform scale lost per scoring hit; worked out by MoveBall.
  float scaleDownFactor = 0;

  // Eye only: how long a hit flashes the ball white, and how far the number pops.
  static constexpr float kFlashSeconds = 0.06f;
  static constexpr float kNumberPop = 1.35f;
  static constexpr float kNumberPopSeconds = 0.12f;
  // Eye only: the lost ball's explosion jolts the drawn field, harder and
  // longer than any burst in play.
  static constexpr ShakeKick kLostBallShake{0.03f, 0.45f};

  // True from the frame in which the ball's lower edge is on screen; false
  // again once the ball is disabled. Bullets ask it before they count a hit.
  bool IsVisible() const { return isVisible_; }

  // Called by the spawner once position, scale, colour, number and speed are
  // final and the ball is active: shows the number and starts the fall.
  void MoveBall();
  // The fall, one frame step per frame.
  Sequence MoveDown();
  // The end of the game: a screenshot, then one frame later the explosion and
  // the revive offer or the game over.
  Sequence SetGameOver();
  // The explosion: sound, effect, back to the pool.
  void DisableObject();

  // The count the label shows now.
  int LiveCount() const;

  void OnContactBegin(Collider& other) override;
  void OnFrame() override;
  void OnDisable() override;

 private:
  void FallStep();
  void CheckVisible();
  bool RewardedVideoReady() const;
  void ScoringHit();
  void FinalHit();
  void WriteCount(int count);
  void StartHitFlash();
  void EndHitFlash();

  bool isVisible_ = false;
  // Below the line and waiting for the game-over step: out of play, so no
  // contact may explode it and cut the end of the game short.
  bool sinking_ = false;
  float flashLeft_ = 0;
};

}  // namespace nf
