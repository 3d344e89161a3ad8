// The headless sound output's record of played clips.
#include "platform/headless/recording_audio_output.hpp"

namespace nf {

RecordingAudioOutput::RecordingAudioOutput() { played_.reserve(kCapacity); }

void RecordingAudioOutput::PlayOneShot(const AudioClip& clip, float, float) {
  if (muted_) return;
  // Erasing keeps the capacity: the record never reallocates.
  if (played_.size() == kCapacity) played_.erase(played_.begin(), played_.begin() + kCapacity / 2);
  played_.push_back(clip.name);
}

}  // namespace nf
