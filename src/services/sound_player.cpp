// Cue playback, per-cue pitch variation and the stored mute switch.
#include "services/sound_player.hpp"

#include "platform/audio_output.hpp"
#include "platform/preference_store.hpp"
#include "platform/world.hpp"
#include "services/cue_clips.hpp"

namespace nf {
namespace {

// How far each cue's pitch may wander per play, as a fraction either way. The
// hit tick fires many times a second; a fixed pitch would drone.
constexpr std::array<float, kSoundCueCount> kPitchSpread = {
    0.0f,   // Button
    0.0f,   // Item
    0.08f,  // BulletHit
    0.04f,  // BallExplode
    0.0f,   // GameOver
    0.0f,   // Tick
    0.0f,   // Rewarded
    0.0f,   // Unlock
};

// A browser page has no threads: there the clips are made before the first
// frame, as they always were, and never in the middle of play.
#if defined(__EMSCRIPTEN__)
constexpr std::launch kSynthesis = std::launch::deferred;
#else
constexpr std::launch kSynthesis = std::launch::async;
#endif

}  // namespace

SoundPlayer::SoundPlayer(World& world, PreferenceStore& prefs)
    : world_(world), prefs_(prefs), synthesis_(std::async(kSynthesis, SynthesiseCueClips)),
      muted_(prefs.GetInt(kMutedKey) != 0) {
  world_.SetSoundMuted(muted_);
  if constexpr (kSynthesis == std::launch::deferred) Clips();
}

const SoundPlayer::CueClips& SoundPlayer::Clips() const {
  if (synthesis_.valid()) clips_ = synthesis_.get();
  return clips_;
}

void SoundPlayer::Play(SoundCue cue) {
  if (muted_) return;
  const std::size_t i = CueIndex(cue);
  world_.Audio().PlayOneShot(Clips()[i], 1.0f, NextPitch(kPitchSpread[i]));
}

void SoundPlayer::SwitchMute() {
  muted_ = !muted_;
  prefs_.SetInt(kMutedKey, muted_ ? 1 : 0);
  world_.SetSoundMuted(muted_);
}

float SoundPlayer::NextPitch(float spread) {
  if (spread <= 0.0f) return 1.0f;
  // xorshift32: tiny, and enough to keep rapid fire from sounding the same.
  pitchState_ ^= pitchState_ << 13;
  pitchState_ ^= pitchState_ >> 17;
  pitchState_ ^= pitchState_ << 5;
  const float unit = static_cast<float>(pitchState_ >> 8) / 16777216.0f;  // [0, 1)
  return 1.0f + spread * (2.0f * unit - 1.0f);
}

}  // namespace nf
