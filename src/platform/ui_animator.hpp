// UIAnimator: plays named clips over a UI object, one state at a time; a clip
// is a length and a function that poses the object at a point of it.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace nf {

class UIAnimator : public Component {
 public:
  struct AnimationClip {
    std::string name;
    float length = 0;  // seconds
    std::function<void(SceneObject&, float t01)> apply;
  };

  void AddClip(AnimationClip clip);
  const AnimationClip* FindClip(std::string_view name) const;
  // Starts the state named like a clip from its start, replacing whatever
  // plays. The first pose is applied in this frame's frame step.
  void Play(std::string_view stateName);

  bool IsPlaying() const { return playing_; }
  // The clip playing, or the last one played; null before any.
  const AnimationClip* CurrentClip() const;
  float ElapsedSeconds() const { return elapsed_; }

  // Moves the UIRect's anchored position from `from` to `to`, easing in and out.
  static AnimationClip Slide(std::string name, float length, Vec2 from, Vec2 to);

  void OnFrame() override;

 private:
  std::vector<AnimationClip> clips_;
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // An index, not a pointer: adding a clip may move the others.
  std::size_t current_ = kNone;
  bool playing_ = false;
  float elapsed_ = 0;
};

}  // namespace nf
