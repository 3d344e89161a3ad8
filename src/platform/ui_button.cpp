// Button states and how each one tints and shapes the target image.
#include "platform/ui_button.hpp"

#include "platform/ui_image.hpp"
#include "platform/ui_system.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

struct StateLook {
  float shade;    // multiplies r, g, b
  float greyMix;  // 0 keeps the hue, 1 is plain grey
  float alpha;    // multiplies a
  float size;     // drawn size, about the centre
};

// Indexed by UIButton::State.
constexpr StateLook kLooks[] = {
    {1.0f, 0.0f, 1.0f, 1.0f},    // Normal
    {0.75f, 0.0f, 1.0f, 0.95f},  // Pressed: darker, slightly smaller
    {0.85f, 0.8f, 0.6f, 1.0f},   // Disabled: greyed and faded
};

const StateLook& LookOf(UIButton::State state) { return kLooks[static_cast<int>(state)]; }

}  // namespace

UIButton::State UIButton::CurrentState() const {
  if (!interactable) return State::Disabled;
  return pressed_ ? State::Pressed : State::Normal;
}

UIImage* UIButton::TargetImage() const { return GetComponent<UIImage>(); }

Color UIButton::TintFor(Color base) const {
  const StateLook& look = LookOf(CurrentState());
  const float grey = 0.3f * base.r + 0.59f * base.g + 0.11f * base.b;
  const auto tone = [&](float c) { return Lerp(c, grey, look.greyMix) * look.shade; };
  return {tone(base.r), tone(base.g), tone(base.b), base.a * look.alpha};
}

ScreenRect UIButton::ShapeFor(const ScreenRect& rect) const {
  const float size = LookOf(CurrentState()).size;
  const float w = rect.w * size, h = rect.h * size;
  return {rect.x + (rect.w - w) * 0.5f, rect.y + (rect.h - h) * 0.5f, w, h};
}

void UIButton::OnDisable() {
  pressed_ = false;
  GetWorld().Ui().Forget(*this);
}

}  // namespace nf
