// The voice mixer: voice choice, resampling by linear interpolation, and the
// soft limiter.
#include "platform/audio_mixer.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace nf {

float SoftLimit(float x) {
  const float magnitude = std::fabs(x);
  if (magnitude <= kLimiterKnee) return x;
  // tanh has slope 1 at 0, so the shoulder joins the straight part without a
  // kink. The knee is 0.5 so that knee + (1 - knee) * tanh is exact in float
  // and cannot round past 1.
  constexpr float kRoom = 1.0f - kLimiterKnee;
  const float bent = kLimiterKnee + kRoom * std::tanh((magnitude - kLimiterKnee) / kRoom);
  return std::copysign(bent, x);
}

AudioMixer::AudioMixer(int outputRate, int channels)
    : outputRate_(outputRate), channels_(channels) {
  SetOutputFormat(outputRate, channels);
}

void AudioMixer::SetOutputFormat(int outputRate, int channels) {
  assert(outputRate > 0 && "AudioMixer needs a positive output rate");
  assert(channels > 0 && "AudioMixer needs at least one channel");
  outputRate_ = outputRate;
  channels_ = channels;
}

void AudioMixer::Play(const AudioClip& clip, float volume, float pitch) {
  if (clip.samples.empty() || clip.sampleRate <= 0) return;
  if (!(volume > 0.0f) || !(pitch > 0.0f)) return;
  Voice& voice = PickVoice(&clip);
  voice.clip = &clip;
  voice.position = 0.0;
  voice.step = static_cast<double>(pitch) * clip.sampleRate / outputRate_;
  voice.volume = volume;
  voice.serial = nextSerial_++;
}

AudioMixer::Voice& AudioMixer::PickVoice(const AudioClip* clip) {
  Voice* freeVoice = nullptr;
  Voice* oldest = nullptr;
  Voice* oldestOfClip = nullptr;
  int ofClip = 0;
  for (Voice& voice : voices_) {
    if (voice.clip == nullptr) {
      if (freeVoice == nullptr) freeVoice = &voice;
      continue;
    }
    if (oldest == nullptr || voice.serial < oldest->serial) oldest = &voice;
    if (voice.clip != clip) continue;
    ++ofClip;
    if (oldestOfClip == nullptr || voice.serial < oldestOfClip->serial) oldestOfClip = &voice;
  }
  if (ofClip >= kVoicesPerClip) return *oldestOfClip;
  return freeVoice != nullptr ? *freeVoice : *oldest;
}

void AudioMixer::StopAll() {
  for (Voice& voice : voices_) voice.clip = nullptr;
}

void AudioMixer::Mix(float* out, int frames) {
  while (frames > 0) {
    const int block = std::min(frames, kBlockFrames);
    std::fill_n(block_.begin(), block, 0.0f);
    for (Voice& voice : voices_) {
      if (voice.clip != nullptr) MixVoice(voice, block_.data(), block);
    }
    WriteLimited(block_.data(), block, out);
    out += static_cast<std::ptrdiff_t>(block) * channels_;
    frames -= block;
  }
}

void AudioMixer::MixVoice(Voice& voice, float* block, int frames) {
  const float* samples = voice.clip->samples.data();
  const std::size_t count = voice.clip->samples.size();
  const double end = static_cast<double>(count);
  for (int i = 0; i < frames && voice.position < end; ++i) {
    const auto index = static_cast<std::size_t>(voice.position);
    const auto frac = static_cast<float>(voice.position - static_cast<double>(index));
    // Past the last sample the clip fades to silence rather than repeating it.
    const float next = index + 1 < count ? samples[index + 1] : 0.0f;
    block[i] += (samples[index] + (next - samples[index]) * frac) * voice.volume;
    voice.position += voice.step;
  }
  // Freed as soon as it has played out, so the slot is ready for the next Play.
  if (voice.position >= end) voice.clip = nullptr;
}

void AudioMixer::WriteLimited(const float* block, int frames, float* out) const {
  for (int i = 0; i < frames; ++i) {
    const float limited = SoftLimit(block[i]);
    for (int c = 0; c < channels_; ++c) *out++ = limited;
  }
}

int AudioMixer::ActiveVoices() const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [](const Voice& v) { return v.clip != nullptr; }));
}

int AudioMixer::ActiveVoices(const AudioClip& clip) const {
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [&clip](const Voice& v) { return v.clip == &clip; }));
}

}  // namespace nf
