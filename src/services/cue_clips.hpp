// The clips of the sound cues, synthesised once at start-up.
#pragma once
#include <array>

#include "platform/audio_clip.hpp"
#include "services/sound_cue.hpp"

namespace nf {

// Every clip is named after its cue, starts and ends at zero and peaks at
// kCuePeak, the mixer's limiter knee, so that a single cue passes the limiter
// untouched and only pile-ups are softened.
inline constexpr float kCuePeak = 0.5f;

std::array<AudioClip, kSoundCueCount> SynthesiseCueClips();
// One cue's clip, the same samples as its place in SynthesiseCueClips().
AudioClip SynthesiseCueClip(SoundCue cue);

}  // namespace nf
