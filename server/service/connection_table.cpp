// The connection caps and the choice of which connection gives way.
#include "service/connection_table.hpp"

namespace nf::lb {

// Enforces the connection caps by evicting whichever entry has waited longest. Admit queues a
// newcomer, Busy parks it while it is answered, Waiting returns it to the back of the queue, and
// Leave erases it, after which its Handle is invalid. One mutex guards the lists and counts, and
// the private helpers expect it to be held. An evicted entry gives up its place at once but stays
// listed until Leave, so Size can exceed the total cap.
void ConnectionTable::Park(Entry& e) {
  if (e.waiting) e.parked.splice(e.parked.end(), queue_, e.queuePos);
  e.waiting = false;
}

std::shared_ptr<Closable> ConnectionTable::Evict(Entry& e) {
  Park(e);
  // Leave evicts again after an earlier eviction; this flag keeps the counts from dropping twice.
  if (e.counted) {
    e.counted = false;
    --counted_;
    if (auto it = perAddress_.find(e.address); it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
  }
  return e.connection.lock();
}

bool ConnectionTable::MakeRoom(const std::string* address, std::vector<std::shared_ptr<Closable>>& victims) {
  for (Entry* e : queue_) {
    if (address != nullptr && e->address != *address) continue;
    victims.push_back(Evict(*e));
    return true;
  }
  return false;
}

std::optional<ConnectionTable::Handle> ConnectionTable::Admit(const std::shared_ptr<Closable>& connection,
                                                              const std::string& address, bool capped) {
  std::vector<std::shared_ptr<Closable>> victims;
  std::optional<Handle> admitted;
  {
    std::lock_guard lock(mutex_);
    const auto same = perAddress_.find(address);
    const bool addressFull = capped && same != perAddress_.end() && same->second >= limits_.perAddress;
    bool room = !addressFull || MakeRoom(&address, victims);
    // Checked second because an eviction for the address also lowers counted_: with both caps just
    // reached, one victim serves both.
    if (room && counted_ >= limits_.total) room = MakeRoom(nullptr, victims);
    if (room) {
      entries_.push_front(Entry{connection, address, true, false, {}, {}});
      ++counted_;
      ++perAddress_[address];
      admitted = entries_.begin();
      Entry& e = entries_.front();
      // The only queue node this entry ever allocates; splicing moves it between lists and keeps
      // queuePos valid.
      e.parked.push_back(&e);
      e.queuePos = e.parked.begin();
      Queue(e);
    }
  }
  // Closing goes through each connection's own thread, so no lock is held for it.
  for (auto& v : victims) {
    if (v) v->CloseSoon();
  }
  return admitted;
}

// To the back of the queue, from wherever it was.
void ConnectionTable::Queue(Entry& e) {
  queue_.splice(queue_.end(), e.waiting ? queue_ : e.parked, e.queuePos);
  e.waiting = true;
}

void ConnectionTable::Waiting(Handle h) {
  std::lock_guard lock(mutex_);
  // An evicted entry must not queue again, or it could be chosen as a victim twice.
  if (h->counted) Queue(*h);
}

void ConnectionTable::Busy(Handle h) {
  std::lock_guard lock(mutex_);
  Park(*h);
}

void ConnectionTable::Leave(Handle h) {
  std::lock_guard lock(mutex_);
  Evict(*h);
  entries_.erase(h);
}

std::vector<std::shared_ptr<Closable>> ConnectionTable::All() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Closable>> all;
  for (const Entry& e : entries_) {
    if (auto c = e.connection.lock()) all.push_back(std::move(c));
  }
  return all;
}

std::size_t ConnectionTable::Size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace nf::lb
