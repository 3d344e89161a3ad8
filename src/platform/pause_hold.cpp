// Holds count on the world, so two reasons to pause never undo each other.
#include "platform/pause_hold.hpp"

#include "platform/world.hpp"

namespace nf {

PauseHold::PauseHold(World& world) : world_(&world) { ++world.pauseHolds_; }

PauseHold& PauseHold::operator=(PauseHold&& other) noexcept {
  if (this != &other) {
    Release();
    world_ = std::exchange(other.world_, nullptr);
  }
  return *this;
}

void PauseHold::Release() {
  if (!world_) return;
  --world_->pauseHolds_;
  world_ = nullptr;
}

}  // namespace nf
