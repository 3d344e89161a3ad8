// The first game's drag lesson, drawn by code: a pointing finger and the
// double arrow it slides along.
#pragma once
#include "platform/math.hpp"
#include "platform/sprite.hpp"

namespace nf::art {

inline constexpr Vec2 kHintFingerSize{0.9f, 1.3f};
inline constexpr Vec2 kHintArrowSize{3.9f, 0.6f};

// A white hand seen from behind, index finger up, with a soft shadow and a
// touch ring at the fingertip; the pivot is the fingertip, so the finger
// presses where its object stands.
SpritePtr HintFingerSprite();
// A glowing left-right arrow: the way the ship follows the finger.
SpritePtr HintArrowSprite();

}  // namespace nf::art
