// The voice mixer behind the sound output: a fixed set of one-shot voices mixed
// into a float buffer through a soft limiter. Nothing here allocates after
// construction.
#pragma once
#include <array>
#include <cstdint>

#include "platform/audio_clip.hpp"

namespace nf {

// Below this level the limiter passes samples through untouched; above it the
// level bends smoothly towards full scale and never reaches past it.
inline constexpr float kLimiterKnee = 0.5f;

// The limiter's curve: identity up to the knee, then a tanh shoulder that meets
// it with the same slope, bounded by [-1, 1].
float SoftLimit(float x);

// Not thread-safe: the owner serialises Play and Mix (the SDL output holds the
// audio device lock around Play; the callback runs with it held).
class AudioMixer {
 public:
  static constexpr int kVoiceCount = 32;
  static constexpr int kVoicesPerClip = 4;

  explicit AudioMixer(int outputRate = 44100, int channels = 2);

  // Applies to voices started afterwards; set it before mixing begins.
  void SetOutputFormat(int outputRate, int channels);
  int OutputRate() const { return outputRate_; }
  int Channels() const { return channels_; }

  // Starts a voice for the clip. A clip already sounding kVoicesPerClip times
  // loses its oldest voice; with every voice busy the oldest voice goes. Empty
  // clips, and non-positive volume or pitch, are ignored.
  void Play(const AudioClip& clip, float volume = 1.0f, float pitch = 1.0f);
  void StopAll();

  // Writes `frames` frames of interleaved output (every channel gets the same
  // mono mix), overwriting what the buffer held.
  void Mix(float* out, int frames);

  int ActiveVoices() const;
  int ActiveVoices(const AudioClip& clip) const;

 private:
  struct Voice {
    const AudioClip* clip = nullptr;  // null: the voice is free
    double position = 0.0;            // in clip samples, fractional for pitch
    double step = 1.0;                // clip samples per output frame
    float volume = 1.0f;
    std::uint64_t serial = 0;         // start order, to find the oldest
  };
  static constexpr int kBlockFrames = 512;

  Voice& PickVoice(const AudioClip* clip);
  static void MixVoice(Voice& voice, float* block, int frames);
  void WriteLimited(const float* block, int frames, float* out) const;

  std::array<Voice, kVoiceCount> voices_{};
  std::array<float, kBlockFrames> block_{};
  int outputRate_;
  int channels_;
  std::uint64_t nextSerial_ = 1;
};

}  // namespace nf
