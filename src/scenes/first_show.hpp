// Work held back until an object is first shown: the art of a panel that may
// never open is painted when it opens, not while the game starts.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/component.hpp"

namespace nf {

class SceneObject;

// Runs its action once, before the first frame that draws its object. What
// a scene shows while it loads waits for the first frame's start, so that a
// screen hidden at start-up (the game-over parts, the revive offer) is not
// painted for nothing; an object shown later runs it as it is enabled,
// which is before any drawing, whatever step of the frame showed it.
class FirstShow : public Component {
 public:
  FirstShow(std::function<void()> action, std::uint64_t builtInFrame)
      : action_(std::move(action)), builtInFrame_(builtInFrame) {}

  void OnEnable() override;
  void OnStart() override { Run(); }

 private:
  void Run();

  std::function<void()> action_;
  std::uint64_t builtInFrame_;
};

void OnFirstShow(SceneObject& object, std::function<void()> action);

}  // namespace nf
