// Runs the world's sequences: starts them, resumes them when their waits are
// over (in the order they were started), and stops them by handle or by owner.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/sequence.hpp"

namespace nf {

class Component;

class Sequencer {
 public:
  Sequencer();
  Sequencer(const Sequencer&) = delete;
  Sequencer& operator=(const Sequencer&) = delete;
  ~Sequencer();

  // Runs the first step at once and returns a handle (empty when that step
  // already finished the sequence).
  SequenceHandle Start(Component& owner, Sequence sequence);
  // A running sequence finishes its current step first.
  void Stop(SequenceHandle handle);
  void StopAll(Component& owner);
  bool IsRunning(SequenceHandle handle) const;

  // While paused only the sequences of owners that run while paused
  // (SceneObject::RunsWhilePaused) take steps; theirs wait on `unpausedNow`,
  // everyone else's on `now`, the game's clock.
  void SetClock(std::uint64_t frame, double now, double unpausedNow, bool paused) {
    frame_ = frame;
    now_ = now;
    unpausedNow_ = unpausedNow;
    paused_ = paused;
  }
  // Resumes the sequences whose frame or seconds wait is over.
  void RunDue();
  // Resumes the sequences waiting for the end of this frame.
  void RunEndOfFrame();

  std::size_t LiveCount() const { return live_; }
  std::uint64_t Frame() const { return frame_; }
  double Now() const { return now_; }
  // The clock that `owner`'s waits are timed by.
  double NowFor(const Component& owner) const;
  bool IsPausedFor(const Component& owner) const;
  bool InEndOfFramePass() const { return inEndOfFrame_; }

 private:
  static constexpr std::uint32_t kNone = 0xffffffffu;
  struct Slot {
    Sequence::Handle handle;
    Component* owner = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextOfOwner = kNone;
    std::uint32_t prevOfOwner = kNone;
    bool live = false;
  };
  struct Entry {
    std::uint32_t slot;
    std::uint32_t generation;
  };

  std::uint32_t AllocateSlot();
  void Resume(std::uint32_t slot);
  void Free(std::uint32_t slot);
  void Link(std::uint32_t slot, Component& owner);
  void Unlink(std::uint32_t slot);
  template <typename Ready>
  void RunPass(Ready ready);

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<Entry> order_;  // start order; stale entries are skipped, then compacted
  std::size_t live_ = 0;
  std::uint64_t frame_ = 0;
  double now_ = 0;
  double unpausedNow_ = 0;
  bool paused_ = false;
  bool inEndOfFrame_ = false;
};

}  // namespace nf
