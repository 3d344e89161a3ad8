// Duration of a sound clip.
#include "platform/audio_clip.hpp"

namespace nf {

float AudioClip::Length() const {
  if (sampleRate <= 0) return 0.0f;
  return static_cast<float>(static_cast<double>(samples.size()) / sampleRate);
}

}  // namespace nf
