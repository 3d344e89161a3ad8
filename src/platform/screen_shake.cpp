// The shake's decay and wobble, and the ring of recent impacts that tells a
// mass explosion from single bursts.
#include "platform/screen_shake.hpp"

#include <algorithm>
#include <cmath>

namespace nf {
namespace {

// Two unrelated frequencies across and up: the image trembles rather than
// swinging along one line; both are fast enough to read as a jolt at 60 Hz.
constexpr float kWobbleHzX = 23;
constexpr float kWobbleHzY = 31;
constexpr float kTwoPi = 6.28318530718f;

}  // namespace

float ScreenShake::Remaining(double now) const {
  if (kick_.seconds <= 0) return 0;
  const float left = 1 - static_cast<float>(now - start_) / kick_.seconds;
  if (left <= 0) return 0;
  // Squared: most of the jolt is in its first frames, and it settles softly.
  return std::min(left, 1.0f) * std::min(left, 1.0f);
}

void ScreenShake::Kick(double now, ShakeKick kick) {
  if (kick.strength < kick_.strength * Remaining(now)) return;
  kick_ = kick;
  start_ = now;
}

int ScreenShake::CountImpact(double now, double window) {
  impacts_[impactCount_ % kImpactsKept] = now;
  ++impactCount_;
  const std::size_t kept = std::min(impactCount_, kImpactsKept);
  return static_cast<int>(
      std::count_if(impacts_.begin(), impacts_.begin() + static_cast<std::ptrdiff_t>(kept),
                    [&](double at) { return now - at <= window; }));
}

bool ScreenShake::Active(double now) const { return Remaining(now) > 0; }

Vec2 ScreenShake::Offset(double now, float screenWidth) const {
  const float amplitude = kick_.strength * Remaining(now) * screenWidth;
  if (amplitude <= 0) return {0, 0};
  const float t = static_cast<float>(now - start_);
  // Starts at full reach sideways, so the very first drawn frame already jolts.
  return {amplitude * std::cos(kTwoPi * kWobbleHzX * t), amplitude * std::sin(kTwoPi * kWobbleHzY * t + 1.0f)};
}

}  // namespace nf
