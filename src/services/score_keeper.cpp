// The score and the stored best score.
#include "services/score_keeper.hpp"

#include <algorithm>
#include <cassert>
#include <climits>

#include "platform/preference_store.hpp"

namespace nf {

ScoreKeeper::ScoreKeeper(PreferenceStore& prefs) : prefs_(prefs) {
  // A new player's first best then writes without taking memory mid-game.
  prefs_.ReserveKey(kBestScoreKey);
  Reset();
}

void ScoreKeeper::Reset() {
  Flush();
  score_ = 0;
  best_ = prefs_.GetInt(kBestScoreKey, 0);
}

void ScoreKeeper::Add(int amount) {
  assert(amount >= 0 && "ScoreKeeper::Add: the score only rises");
  amount = std::max(amount, 0);
  score_ = amount > INT_MAX - score_ ? INT_MAX : score_ + amount;
  if (score_ <= best_) return;
  best_ = score_;
  bestUnstored_ = true;
}

void ScoreKeeper::Flush() {
  if (!bestUnstored_) return;
  bestUnstored_ = false;
  prefs_.SetInt(kBestScoreKey, best_);
  if (onNewBest) onNewBest(best_);
}

}  // namespace nf
