// Sequences: routines owned by a component and resumed by the world, step by
// step, as C++20 coroutines. Take coroutine parameters by value (a reference
// to a temporary dangles after the first step) and never write one as a
// capturing lambda.
#pragma once
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/coro.hpp"

namespace nf {

class Component;
class Sequencer;

struct SequenceHandle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0 never names a live sequence
  explicit operator bool() const { return generation != 0; }
};

// The waits a sequence can `co_await`.
struct NextFrame {};
struct Seconds {
  float seconds;
  explicit Seconds(float s) : seconds(s) {}
};
struct EndOfFrame {};

enum class WaitKind : std::uint8_t { None, NextFrame, Seconds, EndOfFrame };

// Recycles coroutine frames by size class, so that starting a sequence in
// steady play allocates nothing.
struct SequenceFramePool {
  static void* Allocate(std::size_t size);
  static void Release(void* p, std::size_t size);
  // Returns every slab of frames to the system once no frame is in use (at
  // exit, for leak checkers); with frames still in use it keeps everything.
  static void Trim();
  static std::size_t CachedBytes();
};

class Sequence {
 public:
  struct promise_type {
    Sequencer* sequencer = nullptr;
    Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    std::uint64_t waitFrame = 0;
    double resumeAt = 0;
    bool onUnpausedClock = false;  // resumeAt is on Time::UnpausedNow
    bool running = false;
    bool cancelled = false;

    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }

    // Every wait passes through here: the sequencer reads the wait off the
    // promise once the coroutine has suspended, and never resumes it inside.
    coro::suspend_always await_transform(NextFrame);
    coro::suspend_always await_transform(Seconds s);
    coro::suspend_always await_transform(EndOfFrame);

    static void* operator new(std::size_t size) { return SequenceFramePool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) { SequenceFramePool::Release(p, size); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, nullptr)) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, nullptr);
    }
    return *this;
  }
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, nullptr); }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

}  // namespace nf
