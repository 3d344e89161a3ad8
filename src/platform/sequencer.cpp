// The sequence scheduler. A sequence that is stopped while it runs is only
// flagged; its frame is destroyed here once it has suspended again.
#include "platform/sequencer.hpp"

#include <cassert>

#include "platform/component.hpp"
#include "platform/scene_object.hpp"

namespace nf {
namespace {
// A wait of 0.5 s summed from 1/60 s frames lands a hair short of 0.5.
constexpr double kSecondsTolerance = 1e-6;
constexpr std::size_t kReservedSlots = 1024;
}  // namespace

coro::suspend_always Sequence::promise_type::await_transform(NextFrame) {
  wait = WaitKind::NextFrame;
  waitFrame = sequencer->Frame();
  return {};
}

coro::suspend_always Sequence::promise_type::await_transform(Seconds s) {
  wait = WaitKind::Seconds;
  waitFrame = sequencer->Frame();
  onUnpausedClock = owner->Object().RunsWhilePaused();
  resumeAt = sequencer->NowFor(*owner) + static_cast<double>(s.seconds);
  return {};
}

coro::suspend_always Sequence::promise_type::await_transform(EndOfFrame) {
  wait = WaitKind::EndOfFrame;
  // Asked for during the end-of-frame pass itself: that means the next frame's end.
  waitFrame = sequencer->Frame() + (sequencer->InEndOfFramePass() ? 1 : 0);
  return {};
}

Sequencer::Sequencer() {
  // Room for a busy field's sequences (every bullet, effect and ball has its
  // own), so that play reaching a new peak does not grow the lists.
  slots_.reserve(kReservedSlots);
  freeSlots_.reserve(kReservedSlots);
  order_.reserve(kReservedSlots);
}

Sequencer::~Sequencer() {
  for (std::uint32_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].live) slots_[i].handle.destroy();
  }
}

std::uint32_t Sequencer::AllocateSlot() {
  if (!freeSlots_.empty()) {
    const std::uint32_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    return slot;
  }
  slots_.push_back({});
  // Every slot may come back free at once: room for that now, so that a
  // sequence ending never allocates.
  if (freeSlots_.capacity() < slots_.capacity()) freeSlots_.reserve(slots_.capacity());
  return static_cast<std::uint32_t>(slots_.size() - 1);
}

void Sequencer::Link(std::uint32_t slot, Component& owner) {
  Slot& s = slots_[slot];
  s.owner = &owner;
  s.prevOfOwner = kNone;
  s.nextOfOwner = owner.firstSequence_;
  if (owner.firstSequence_ != kNone) slots_[owner.firstSequence_].prevOfOwner = slot;
  owner.firstSequence_ = slot;
}

void Sequencer::Unlink(std::uint32_t slot) {
  Slot& s = slots_[slot];
  if (s.prevOfOwner != kNone) {
    slots_[s.prevOfOwner].nextOfOwner = s.nextOfOwner;
  } else {
    s.owner->firstSequence_ = s.nextOfOwner;
  }
  if (s.nextOfOwner != kNone) slots_[s.nextOfOwner].prevOfOwner = s.prevOfOwner;
  s.owner = nullptr;
  s.nextOfOwner = s.prevOfOwner = kNone;
}

SequenceHandle Sequencer::Start(Component& owner, Sequence sequence) {
  Sequence::Handle handle = sequence.Release();
  assert(handle && "StartSequence needs a sequence that has not started yet");
  if (!owner.IsActiveAndEnabled()) {
    // An inactive owner runs no sequences: the routine never begins.
    handle.destroy();
    return {};
  }
  const std::uint32_t slot = AllocateSlot();
  slots_[slot].handle = handle;
  slots_[slot].live = true;
  ++live_;
  Link(slot, owner);
  handle.promise().sequencer = this;
  handle.promise().owner = &owner;
  const SequenceHandle result{slot, slots_[slot].generation};
  order_.push_back({slot, result.generation});
  Resume(slot);
  return IsRunning(result) ? result : SequenceHandle{};
}

void Sequencer::Resume(std::uint32_t slot) {
  // Resuming may start other sequences and grow `slots_`: keep only the handle.
  Sequence::Handle handle = slots_[slot].handle;
  auto& promise = handle.promise();
  promise.wait = WaitKind::None;
  promise.running = true;
  handle.resume();
  promise.running = false;
  if (handle.done() || promise.cancelled) Free(slot);
}

void Sequencer::Free(std::uint32_t slot) {
  Slot& s = slots_[slot];
  Unlink(slot);
  s.handle.destroy();
  s.handle = nullptr;
  s.live = false;
  if (++s.generation == 0) s.generation = 1;
  freeSlots_.push_back(slot);
  --live_;
}

bool Sequencer::IsRunning(SequenceHandle handle) const {
  return handle && handle.slot < slots_.size() && slots_[handle.slot].live &&
         slots_[handle.slot].generation == handle.generation;
}

void Sequencer::Stop(SequenceHandle handle) {
  if (!IsRunning(handle)) return;
  auto& promise = slots_[handle.slot].handle.promise();
  if (promise.running) {
    promise.cancelled = true;
  } else {
    Free(handle.slot);
  }
}

void Sequencer::StopAll(Component& owner) {
  std::uint32_t slot = owner.firstSequence_;
  while (slot != kNone) {
    const std::uint32_t next = slots_[slot].nextOfOwner;
    Stop({slot, slots_[slot].generation});
    slot = next;
  }
}

double Sequencer::NowFor(const Component& owner) const {
  return owner.Object().RunsWhilePaused() ? unpausedNow_ : now_;
}

bool Sequencer::IsPausedFor(const Component& owner) const {
  return paused_ && !owner.Object().RunsWhilePaused();
}

template <typename Ready>
void Sequencer::RunPass(Ready ready) {
  // Sequences started during the pass already ran their first step.
  const std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Entry entry = order_[i];
    const Slot& s = slots_[entry.slot];
    if (!s.live || s.generation != entry.generation) continue;
    const auto& promise = s.handle.promise();
    if (promise.running || promise.cancelled || !ready(promise) || IsPausedFor(*s.owner)) continue;
    Resume(entry.slot);
  }
}

void Sequencer::RunDue() {
  RunPass([this](const Sequence::promise_type& p) {
    if (p.waitFrame >= frame_) return false;
    if (p.wait == WaitKind::NextFrame) return true;
    const double now = p.onUnpausedClock ? unpausedNow_ : now_;
    return p.wait == WaitKind::Seconds && now + kSecondsTolerance >= p.resumeAt;
  });
}

void Sequencer::RunEndOfFrame() {
  inEndOfFrame_ = true;
  RunPass([this](const Sequence::promise_type& p) {
    return p.wait == WaitKind::EndOfFrame && p.waitFrame <= frame_;
  });
  inEndOfFrame_ = false;
  // Drop the stale entries in place; the buffer keeps its capacity.
  std::size_t kept = 0;
  for (const Entry entry : order_) {
    const Slot& s = slots_[entry.slot];
    if (s.live && s.generation == entry.generation) order_[kept++] = entry;
  }
  order_.resize(kept);
}

}  // namespace nf
