// Every open connection, capped in total and per client address. When a cap is
// reached, the connection that has waited longest on its client (idle between
// requests, or still sending one) is closed to make room; one that is being
// answered is never chosen. Only when every connection is being answered is the
// newcomer itself turned away.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace nf::lb {

// What the table can ask of a connection, from any thread.
class Closable {
 public:
  virtual ~Closable() = default;
  virtual void CloseSoon() = 0;
  // Closes now if idle between requests, else after the reply in progress.
  virtual void CloseWhenIdle() = 0;
};

class ConnectionTable {
 public:
  struct Limits {
    std::size_t total;
    std::size_t perAddress;
  };
  explicit ConnectionTable(Limits limits) : limits_(limits) {}

  struct Entry;
  using Handle = std::list<Entry>::iterator;

  // Makes room for a new connection from `address` (no per-address cap when
  // `capped` is false) and enters it as waiting; nothing when there is no room.
  std::optional<Handle> Admit(const std::shared_ptr<Closable>& connection, const std::string& address, bool capped);
  // Waiting on the client from now: the newest in the queue of candidates.
  void Waiting(Handle h);
  // Being answered: not a candidate until it waits again.
  void Busy(Handle h);
  void Leave(Handle h);

  std::vector<std::shared_ptr<Closable>> All() const;
  std::size_t Size() const;

  struct Entry {
    std::weak_ptr<Closable> connection;
    std::string address;
    bool counted = true;  // false once chosen to close: it no longer holds a place
    bool waiting = false;
    // The entry's one place in the queue, kept here while it is not waiting: it
    // moves in and out by splicing, so a request allocates nothing under the lock
    // that every event loop takes.
    std::list<Entry*> parked;
    std::list<Entry*>::iterator queuePos;
  };

 private:
  void Queue(Entry& e);
  void Park(Entry& e);
  // Takes an entry out of the counts; returns its connection, to be closed.
  std::shared_ptr<Closable> Evict(Entry& e);
  // Evicts the longest waiting entry (of `address`, when given) into `victims`;
  // false when none is waiting.
  bool MakeRoom(const std::string* address, std::vector<std::shared_ptr<Closable>>& victims);

  Limits limits_;
  mutable std::mutex mutex_;
  std::list<Entry> entries_;
  std::list<Entry*> queue_;  // waiting entries, longest waiting first
  std::size_t counted_ = 0;
  std::unordered_map<std::string, std::size_t> perAddress_;
};

}  // namespace nf::lb
