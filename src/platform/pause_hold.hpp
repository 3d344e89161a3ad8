// PauseHold: one reason for the world to stand still (a pause panel, a
// full-screen ad). The world is paused while any hold is held.
#pragma once
#include <utility>

namespace nf {

class World;

class PauseHold {
 public:
  PauseHold() = default;
  explicit PauseHold(World& world);
  PauseHold(PauseHold&& other) noexcept : world_(std::exchange(other.world_, nullptr)) {}
  PauseHold& operator=(PauseHold&& other) noexcept;
  PauseHold(const PauseHold&) = delete;
  PauseHold& operator=(const PauseHold&) = delete;
  ~PauseHold() { Release(); }

  bool Held() const { return world_ != nullptr; }
  void Release();

 private:
  World* world_ = nullptr;
};

}  // namespace nf
