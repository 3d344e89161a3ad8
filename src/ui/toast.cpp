// The toast's fade in, hold and fade out, drawn by its face and label alpha.
#include "ui/toast.hpp"

#include <algorithm>

#include "platform/scene_object.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"

namespace nf {
namespace {

// Room for a file path, so a share's message seldom grows the label.
constexpr std::size_t kReservedChars = 160;

}  // namespace

void Toast::Show(std::string_view text) {
  if (label->text.capacity() < kReservedChars) label->text.reserve(kReservedChars);
  label->text.assign(text);
  shown_ = 0;
  Object().SetActive(true);
  SetAlpha(0);
}

bool Toast::Showing() const { return Object().ActiveInHierarchy(); }

void Toast::OnFrame() {
  shown_ += GetWorld().time.Delta();
  if (shown_ >= kSeconds) {
    Object().SetActive(false);
    return;
  }
  const float in = shown_ / kFadeSeconds;
  const float out = (kSeconds - shown_) / kFadeSeconds;
  SetAlpha(std::clamp(std::min(in, out), 0.0f, 1.0f));
}

void Toast::SetAlpha(float alpha) {
  face->color.a = faceAlpha * alpha;
  label->color.a = alpha;
}

}  // namespace nf
