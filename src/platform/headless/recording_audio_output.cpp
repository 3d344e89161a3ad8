// The headless sound output's record of played clips.
#include "platform/headless/recording_audio_output.hpp"

namespace nf {
namespace {
// Enough for long headless runs without growing. The record grows only with
// plays, never by itself, and Clear keeps the capacity.
constexpr std::size_t kReservedPlays = 1024;
}  // namespace

RecordingAudioOutput::RecordingAudioOutput() { played_.reserve(kReservedPlays); }

void RecordingAudioOutput::PlayOneShot(const AudioClip& clip, float, float) {
  if (muted_) return;
  played_.push_back(clip.name);
}

}  // namespace nf
