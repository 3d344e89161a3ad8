// What the service needs from a place that keeps players and their bests; SQLite and
// Redis each implement it. Names arrive cleaned and keyed (NameKey), tokens hashed.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages.hpp"

namespace nf::lb {

// A store that failed: unavailable when it could not be reached (503), otherwise a
// fault of its own (500). Either way the operation changed nothing.
class StoreError : public std::runtime_error {
 public:
  StoreError(const std::string& what, bool unavailable)
      : std::runtime_error(what), unavailable_(unavailable) {}
  bool Unavailable() const { return unavailable_; }

 private:
  bool unavailable_;
};

struct SubmitOutcome {
  std::string name;
  std::int64_t best = 0;
  std::int64_t rank = 0;
  bool improved = false;
};

// What the store can do right now, as the health check reports it.
struct StoreHealth {
  bool reads = false;
  bool writes = false;
};

class ScoreStore {
 public:
  virtual ~ScoreStore() = default;

  // "sqlite" or "redis", as the health check reports it.
  virtual std::string_view Kind() const = 0;
  // A read that costs the same on an empty board as on a full one; throws
  // StoreError when the store does not answer.
  virtual void Ping() = 0;
  // One small write that touches no player; throws StoreError when writes fail
  // (a read-only file, a full disk, a Redis out of memory).
  virtual void ProbeWrite() = 0;
  // False when the key is taken; nothing is changed then.
  virtual bool Register(const std::string& key, const std::string& name,
                        const std::string& tokenHash) = 0;
  // Nothing when no player has this key and token hash. Otherwise raises the best
  // to `score` if that is higher, in one atomic step with the check.
  virtual std::optional<SubmitOutcome> Submit(const std::string& key, const std::string& tokenHash,
                                              std::int64_t score) = 0;
  // The same, answered by calling `done` once, with the outcome or the error,
  // here or later on another thread: a store that gathers writes into one commit
  // answers when the commit is done, and the caller need not wait for it.
  using SubmitDone = std::function<void(std::optional<SubmitOutcome>, std::exception_ptr)>;
  virtual void SubmitThen(const std::string& key, const std::string& tokenHash, std::int64_t score,
                          SubmitDone done);
  // Highest best first, equal bests by key; ranks filled in (see AssignRanks).
  virtual std::vector<BoardEntry> Top(int limit) = 0;
  // Nothing for an unknown key; rank and best empty for a player with no score.
  virtual std::optional<RankReply> Rank(const std::string& key) = 0;

  // Reads are tried on every call. Writes that worked within the last second are
  // taken to work, so that a client calling health in a loop cannot queue probes
  // behind the players' writes; otherwise a probe write decides.
  StoreHealth Health();
  // The outcome of a write a player asked for.
  void NoteWrite(bool ok);

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kWriteVerdictLifetime = std::chrono::seconds(1);

  std::mutex healthMutex_;
  std::optional<Clock::time_point> lastWrite_;
  bool writesOk_ = false;
};

// Fills in competition ranks (1, 2, 2, 4) for rows sorted highest best first and
// starting at the top of the board.
void AssignRanks(std::vector<BoardEntry>& rows);

}  // namespace nf::lb
