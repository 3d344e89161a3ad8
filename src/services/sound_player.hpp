// SoundPlayer: plays the game's sound cues over the world's audio output and
// keeps the player's mute switch in the preference store.
#pragma once
#include <array>
#include <cstdint>
#include <future>
#include <string_view>

#include "platform/audio_clip.hpp"
#include "services/sound_cue.hpp"

namespace nf {

class PreferenceStore;
class World;

class SoundPlayer {
 public:
  static constexpr std::string_view kMutedKey = "SVC_SOUND_MUTED";

  // Where the clips are made: all at once on a worker thread, or one at a
  // time on the main thread (MakeAhead) where there are no threads.
  enum class ClipMaking { OnWorker, InSlices };
#if defined(__EMSCRIPTEN__)
  static constexpr ClipMaking kClipMaking = ClipMaking::InSlices;
#else
  static constexpr ClipMaking kClipMaking = ClipMaking::OnWorker;
#endif

  // Starts synthesising the clips on a worker, or leaves them to MakeAhead,
  // and applies the stored mute flag to the output.
  SoundPlayer(World& world, PreferenceStore& prefs, ClipMaking making = kClipMaking);

  // Plays the cue's clip once over whatever is playing; nothing when muted.
  // Allocates nothing.
  void Play(SoundCue cue);
  bool Muted() const { return muted_; }
  void SwitchMute();

  // Waits for the worker the first time, if it is still running; a clip
  // MakeAhead has not reached yet is made there and then.
  const AudioClip& Clip(SoundCue cue) const;

  // Makes the next clip not yet made, one per call: a frame's slice of them
  // where there is no worker. False once every clip is made, and at once
  // when the worker makes them.
  bool MakeAhead();

 private:
  using CueClips = std::array<AudioClip, kSoundCueCount>;
  void TakeWorkersClips() const;
  float NextPitch(float spread);

  World& world_;
  PreferenceStore& prefs_;
  // The clips are taken from the worker when first needed: a player's first
  // tap comes long after the first frame, which need not wait for them.
  mutable std::future<CueClips> synthesis_;
  mutable CueClips clips_;
  mutable std::array<bool, kSoundCueCount> made_{};
  bool muted_;
  // Its own generator: drawing from the world's would shift the game's
  // random stream (and every scripted test of it) with each sound.
  std::uint32_t pitchState_ = 0x9e3779b9u;
};

}  // namespace nf
