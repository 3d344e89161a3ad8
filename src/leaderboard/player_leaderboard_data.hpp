// PlayerLeaderboardData: one entry of the online leaderboard, a player's name
// and best score, as the leaderboard panel lists them.
#pragma once
#include <string>
#include <utility>

namespace nf {

class PlayerLeaderboardData {
 public:
  PlayerLeaderboardData() {}

  std::string Name;   // empty until set
  int BestScore = 0;

  void SetName(std::string name) { Name = std::move(name); }
  void SetBestScore(int bestScore) { BestScore = bestScore; }
};

}  // namespace nf
