// The connection caps and the choice of which connection gives way.
#include "service/connection_table.hpp"

namespace nf::lb {

std::shared_ptr<Closable> ConnectionTable::Evict(Entry& e) {
  if (e.waiting) queue_.erase(e.queuePos);
  e.waiting = false;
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
    if (room && counted_ >= limits_.total) room = MakeRoom(nullptr, victims);
    if (room) {
      entries_.push_front(Entry{connection, address, true, false, {}});
      ++counted_;
      ++perAddress_[address];
      admitted = entries_.begin();
      queue_.push_back(&entries_.front());
      entries_.front().queuePos = std::prev(queue_.end());
      entries_.front().waiting = true;
    }
  }
  // Closing goes through each connection's own thread, so no lock is held for it.
  for (auto& v : victims) {
    if (v) v->CloseSoon();
  }
  return admitted;
}

void ConnectionTable::Waiting(Handle h) {
  std::lock_guard lock(mutex_);
  if (!h->counted) return;
  if (h->waiting) queue_.erase(h->queuePos);
  queue_.push_back(&*h);
  h->queuePos = std::prev(queue_.end());
  h->waiting = true;
}

void ConnectionTable::Busy(Handle h) {
  std::lock_guard lock(mutex_);
  if (h->waiting) queue_.erase(h->queuePos);
  h->waiting = false;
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
