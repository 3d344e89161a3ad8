// Component calls that reach the world: enabling, sequences, delayed calls.
#include "platform/component.hpp"

#include <cassert>

#include "platform/scene_object.hpp"
#include "platform/world.hpp"

namespace nf {

// Precondition for both getters: world_ and object_ start out null and are dereferenced unchecked.
World& Component::GetWorld() const { return *world_; }
Transform& Component::GetTransform() const { return object_->transform; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Without a world yet, only the flag is stored.
  if (world_) world_->UpdateLive(*this);
}

SequenceHandle Component::StartSequence(Sequence sequence) {
  return world_->sequencer.Start(*this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) { world_->sequencer.Stop(handle); }
void Component::StopAllSequences() { world_->sequencer.StopAll(*this); }

const Component::NamedMethod* Component::FindMethod(std::string_view name) const {
  for (const auto& m : methods_) {
    // RegisterMethod appends without checking for duplicates, so the first method registered under
    // a name wins.
    if (m.name == name) return &m;
  }
  return nullptr;
}

void Component::Invoke(std::string_view method, float delay) {
  const NamedMethod* found = FindMethod(method);
  assert(found && "Invoke: register the method with RegisterMethod first");
  // With asserts compiled out, an unknown name schedules nothing.
  if (!found) return;
  // Passes the position in methods_, 2 for the third method registered: unlike a pointer, it
  // survives the vector reallocating on a later RegisterMethod.
  world_->AddDelayedCall(*this, static_cast<std::size_t>(found - methods_.data()), delay);
}

void Component::CancelInvoke() { world_->CancelDelayedCalls(*this); }

}  // namespace nf
