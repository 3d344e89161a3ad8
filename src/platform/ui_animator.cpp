// Animator playback: one state at a time, advanced by the frame duration and
// ending on exactly t = 1.
#include "platform/ui_animator.hpp"

#include <cassert>

#include "platform/scene_object.hpp"
#include "platform/ui_rect.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

// Summed frame times fall short of the clip length (30 x 1/60 < 0.5 in
// floats): this much short still counts as the end, so a clip does not run a
// frame late.
constexpr float kEndTolerance = 1e-4f;

float SmoothStep(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

void UIAnimator::AddClip(AnimationClip clip) {
  assert(!FindClip(clip.name) && "UIAnimator::AddClip: two clips of the same name");
  clips_.push_back(std::move(clip));
}

const UIAnimator::AnimationClip* UIAnimator::FindClip(std::string_view name) const {
  for (const AnimationClip& clip : clips_) {
    if (clip.name == name) return &clip;
  }
  return nullptr;
}

const UIAnimator::AnimationClip* UIAnimator::CurrentClip() const {
  return current_ == kNone ? nullptr : &clips_[current_];
}

void UIAnimator::Play(std::string_view stateName) {
  const AnimationClip* clip = FindClip(stateName);
  assert(clip && "UIAnimator::Play: no clip of that name; add it with AddClip");
  if (!clip) return;
  current_ = static_cast<std::size_t>(clip - clips_.data());
  playing_ = true;
  elapsed_ = 0;
}

void UIAnimator::OnFrame() {
  if (!playing_) return;
  const AnimationClip& clip = clips_[current_];
  elapsed_ += GetWorld().time.Delta();
  const bool done = elapsed_ + kEndTolerance >= clip.length;
  const float t = done ? 1.0f : Clamp01(elapsed_ / clip.length);
  if (done) {
    elapsed_ = clip.length;
    playing_ = false;  // before apply, which may start another state
  }
  if (clip.apply) clip.apply(Object(), t);
}

UIAnimator::AnimationClip UIAnimator::Slide(std::string name, float length, Vec2 from, Vec2 to) {
  auto apply = [from, to](SceneObject& object, float t) {
    UIRect* rect = object.GetComponent<UIRect>();
    assert(rect && "UIAnimator::Slide: the animated object needs a UIRect");
    if (!rect) return;
    // The ends are set, not interpolated, so the panel lands on `to` exactly.
    const float e = SmoothStep(t);
    rect->anchoredPosition = t >= 1 ? to : Vec2{Lerp(from.x, to.x, e), Lerp(from.y, to.y, e)};
  };
  return {std::move(name), length, std::move(apply)};
}

}  // namespace nf
