// A simple built-in player for --autoplay: taps play, steers the ship under
// the most dangerous ball by dragging like a finger, launches weapons when the
// field is crowded, takes the revive offer, closes interstitials, resumes a
// paused game, and taps restart after a loss.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/input.hpp"
#include "platform/math.hpp"

namespace nf {

class GameManager;
class SceneObject;
class World;

class Autoplay {
 public:
  explicit Autoplay(World& world) : world_(world) {}

  // Writes the pointer of the frame about to run into `sample`.
  void Drive(InputSample& sample);

 private:
  enum class Finger : std::uint8_t { Up, Pressing, Dragging };

  // Taps the named UI element once it has been on screen long enough; false
  // when it is not there.
  bool Tap(InputSample& sample, const char* name, int afterFrames);
  bool TapObject(InputSample& sample, SceneObject* element);
  static SceneObject* FindInside(SceneObject& root, std::string_view name);
  void Steer(InputSample& sample);
  void LaunchWhenCrowded();
  void RestartAfterLoss(GameManager& game);
  float TargetX() const;
  void PressAt(InputSample& sample, Vec2 world);

  World& world_;
  Finger finger_ = Finger::Up;
  Vec2 fingerWorld_;
  int framesInState_ = 0;
  std::uint64_t frame_ = 0;
  int lastState_ = -1;
  int launchCooldown_ = 0;
};

}  // namespace nf
