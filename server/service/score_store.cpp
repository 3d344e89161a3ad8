// Ranks shared by both stores, so that they number the board the same way, and
// the health verdict both report.
#include "service/score_store.hpp"

#include <cstdio>

namespace nf::lb {

namespace {

// The store's reason goes to the operator's log, as a failed request's does.
template <class Fn>
bool Succeeds(const char* what, Fn&& fn) {
  try {
    fn();
    return true;
  } catch (const StoreError& e) {
    std::fprintf(stderr, "numfall-leaderboard: health: %s: %s\n", what, e.what());
    return false;
  }
}

}  // namespace

void ScoreStore::SubmitThen(const std::string& key, const std::string& tokenHash, std::int64_t score,
                            SubmitDone done) {
  std::optional<SubmitOutcome> outcome;
  try {
    outcome = Submit(key, tokenHash, score);
  } catch (...) {
    return done(std::nullopt, std::current_exception());
  }
  done(std::move(outcome), nullptr);
}

StoreHealth ScoreStore::Health() {
  StoreHealth health;
  health.reads = Succeeds("reads fail", [&] { Ping(); });
  {
    std::lock_guard lock(healthMutex_);
    // Only a success is trusted for a while: after a failure, health asks again, so
    // that it turns back to 200 as soon as writes work again.
    if (writesOk_ && lastWrite_ && Clock::now() - *lastWrite_ < kWriteVerdictLifetime) {
      health.writes = true;
      return health;
    }
  }
  // Probed outside the lock: a probe stuck on a busy store must not hold up the
  // players' writes that report their outcome.
  health.writes = Succeeds("writes fail", [&] { ProbeWrite(); });
  NoteWrite(health.writes);
  return health;
}

void ScoreStore::NoteWrite(bool ok) {
  std::lock_guard lock(healthMutex_);
  lastWrite_ = Clock::now();
  writesOk_ = ok;
}

void AssignRanks(std::vector<BoardEntry>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const bool tied = i > 0 && rows[i].best == rows[i - 1].best;
    rows[i].rank = tied ? rows[i - 1].rank : static_cast<std::int64_t>(i) + 1;
  }
}

}  // namespace nf::lb
