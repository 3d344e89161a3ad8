// UI event system (placeholder until the widgets land).
#pragma once

namespace nf {
class Input;
class World;
class UiSystem {
 public:
  explicit UiSystem(World& world) : world_(world) {}
  void HandlePointer(const Input&) {}
 private:
  [[maybe_unused]] World& world_;
};
}  // namespace nf
