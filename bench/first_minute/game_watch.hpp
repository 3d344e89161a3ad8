// What one game looks like from outside, frame by frame: how long it lasts
// from PLAY to the loss, how far the score gets, how often the spawn line is
// blocked, how many balls arrive with what numbers, how fast the ship fires.
#pragma once
#include <cstdint>
#include <vector>

#include "flow/game_manager.hpp"

namespace nf {

namespace bench {

struct GameFigures {
  double seconds = 0;  // game time from PLAY to the loss, frames / 60
  int score = 0;
  bool escalated = false;  // the score reached the first escalation step
  bool ended = false;      // false: still playing when the run's cap came
  int spawnTries = 0;
  int blockedTries = 0;
  int ballsReleased = 0;
  std::int64_t numbersReleased = 0;  // sum of the released balls' numbers
  int bulletsFired = 0;
};

class GameWatch {
 public:
  // Call after every frame.
  void AfterFrame(const GameManager& game, int score);
  bool Ended() const { return figures_.ended; }
  const GameFigures& Figures() const { return figures_; }

 private:
  void CountReleasedBalls(const GameManager& game);

  GameFigures figures_;
  std::uint64_t framesPlaying_ = 0;
  bool started_ = false;
  GamePlayCounts at_;  // the run's counts when PLAY was tapped
  int blockedTries_ = 0;
  std::vector<bool> released_;  // by ball pool index: already counted
};

}  // namespace bench
}  // namespace nf
