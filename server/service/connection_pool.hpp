// A pool of store connections, one per operation in flight: a connection is not
// thread-safe, and a new one for every request would cost a handshake each time.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace nf::lb {

// T has `bool Broken() const`: a broken connection is dropped, not given back.
template <class T>
class ConnectionPool {
 public:
  using Factory = std::function<std::unique_ptr<T>()>;
  explicit ConnectionPool(Factory make) : make_(std::move(make)) {}

  // One connection for the length of one operation.
  class Lease {
   public:
    explicit Lease(ConnectionPool& pool) : pool_(pool), item_(pool.Take()) {}
    ~Lease() {
      if (!item_->Broken()) pool_.Give(std::move(item_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    T* operator->() { return item_.get(); }
    T& operator*() { return *item_; }

   private:
    ConnectionPool& pool_;
    std::unique_ptr<T> item_;
  };

 private:
  std::unique_ptr<T> Take() {
    {
      std::lock_guard lock(mutex_);
      if (!idle_.empty()) {
        auto item = std::move(idle_.back());
        idle_.pop_back();
        return item;
      }
    }
    return make_();
  }
  void Give(std::unique_ptr<T> item) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(item));
  }

  Factory make_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<T>> idle_;
};

}  // namespace nf::lb
