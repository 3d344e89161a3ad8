// ScoreKeeper: the score of the running game and the best score ever, which
// is stored in the frame it is beaten (once per frame, however many points
// that frame scored: a bomb can score dozens, and each write costs a commit).
#pragma once
#include <functional>
#include <string_view>

namespace nf {

class PreferenceStore;

class ScoreKeeper {
 public:
  static constexpr std::string_view kBestScoreKey = "SVC_BEST_SCORE";

  explicit ScoreKeeper(PreferenceStore& prefs);
  ~ScoreKeeper() { Flush(); }
  ScoreKeeper(const ScoreKeeper&) = delete;
  ScoreKeeper& operator=(const ScoreKeeper&) = delete;

  // A new game: the score goes to 0 and the best score is read back.
  void Reset();
  // Saturates at the largest int.
  void Add(int amount);
  // Stores a best score beaten since the last call; the registry calls it
  // every frame, and before it goes.
  void Flush();

  int Score() const { return score_; }
  int BestScore() const { return best_; }

  // Called with the new best each time a higher best score has been stored,
  // after the store write. The online leaderboard client attaches here.
  std::function<void(int best)> onNewBest;

 private:
  PreferenceStore& prefs_;
  int score_ = 0;
  int best_ = 0;
  bool bestUnstored_ = false;
};

}  // namespace nf
