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

}  // namespace

SoundPlayer::SoundPlayer(World& world, PreferenceStore& prefs, ClipMaking making)
    : world_(world), prefs_(prefs), muted_(prefs.GetInt(kMutedKey) != 0) {
  if (making == ClipMaking::OnWorker) synthesis_ = std::async(std::launch::async, SynthesiseCueClips);
  world_.SetSoundMuted(muted_);
}

void SoundPlayer::TakeWorkersClips() const {
  if (!synthesis_.valid()) return;
  clips_ = synthesis_.get();
  made_.fill(true);
}

const AudioClip& SoundPlayer::Clip(SoundCue cue) const {
  TakeWorkersClips();
  const std::size_t i = CueIndex(cue);
  if (!made_[i]) {
    clips_[i] = SynthesiseCueClip(cue);
    made_[i] = true;
  }
  return clips_[i];
}

bool SoundPlayer::MakeAhead() {
  // The worker's clips are taken when first played: waiting for them here
  // would hold up a frame.
  if (synthesis_.valid()) return false;
  for (std::size_t i = 0; i < kSoundCueCount; ++i) {
    if (made_[i]) continue;
    Clip(static_cast<SoundCue>(i));
    return true;
  }
  return false;
}

void SoundPlayer::Play(SoundCue cue) {
  if (muted_) return;
  world_.Audio().PlayOneShot(Clip(cue), 1.0f, NextPitch(kPitchSpread[CueIndex(cue)]));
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
