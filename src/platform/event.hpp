// Events: handlers run synchronously in the order they were added. Each event
// starts with one empty handler, so raising it never finds it empty.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace nf {

template <typename... Args>
class Event {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint32_t;

  Event() { Reset(); }

  Id Add(Handler handler) {
    handlers_.push_back({++lastId_, std::move(handler)});
    return lastId_;
  }

  // Safe while the event is being raised: the slot is emptied now and compacted later.
  void Remove(Id id) {
    for (auto& entry : handlers_) {
      if (entry.id == id) entry.fn = nullptr;
    }
    if (raising_ == 0) Compact();
  }

  void Invoke(Args... args) {
    ++raising_;
    // Handlers added while raising run from the next raise on.
    const std::size_t count = handlers_.size();
    for (std::size_t i = 0; i < count; ++i) {
      if (handlers_[i].fn) handlers_[i].fn(args...);
    }
    if (--raising_ == 0) Compact();
  }

  // Back to the single empty handler (the test fixture calls this between worlds).
  void Reset() {
    handlers_.clear();
    handlers_.push_back({0, [](Args...) {}});
  }

  std::size_t HandlerCount() const { return handlers_.size(); }

 private:
  struct Entry {
    Id id;
    Handler fn;
  };

  void Compact() {
    std::erase_if(handlers_, [](const Entry& e) { return !e.fn; });
  }

  std::vector<Entry> handlers_;
  Id lastId_ = 0;
  int raising_ = 0;
};

// Removes its handler when it goes out of scope (RAII for a subscription).
template <typename... Args>
class Subscription {
 public:
  Subscription() = default;
  Subscription(Event<Args...>& event, typename Event<Args...>::Handler fn)
      : event_(&event), id_(event.Add(std::move(fn))) {}
  Subscription(Subscription&& o) noexcept : event_(std::exchange(o.event_, nullptr)), id_(o.id_) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      Release();
      event_ = std::exchange(o.event_, nullptr);
      id_ = o.id_;
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Release(); }

  void Release() {
    if (event_) event_->Remove(id_);
    event_ = nullptr;
  }

 private:
  Event<Args...>* event_ = nullptr;
  typename Event<Args...>::Id id_ = 0;
};

}  // namespace nf
