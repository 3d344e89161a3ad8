// Small helpers that synthesise sound clips at start-up: tones with an
// envelope, frequency sweeps, noise bursts, note runs, and layers mixed into one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_clip.hpp"

namespace nf::synth {

inline constexpr int kSampleRate = 44100;
// Every generated clip fades in and out over this long, whatever its envelope,
// so that it starts and ends at zero and never clicks.
inline constexpr float kEdgeFadeSeconds = 0.002f;

enum class Wave { Sine, Square, Triangle, Saw };

// Attack from 0 to peak, decay to sustain * peak, hold, then release to 0 over
// the clip's last `release` seconds. Times in seconds.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.05f;
  float sustain = 0.7f;
  float release = 0.05f;
  float peak = 1.0f;
};

// One note of a Melody; a frequency of 0 is a rest.
struct Note {
  float freqHz = 0.0f;
  float seconds = 0.0f;
};

// One input of Mix: a clip, scaled by gain, starting startSeconds into the mix.
struct Layer {
  AudioClip clip;
  float gain = 1.0f;
  float startSeconds = 0.0f;
};

// Equal-tempered pitch: note 69 is A4 at 440 Hz, 60 is middle C.
float MidiToHz(int note);

AudioClip Tone(std::string name, float freqHz, float seconds, const Envelope& env = {},
               Wave wave = Wave::Sine, int sampleRate = kSampleRate);

// A glide from fromHz to toHz over the clip, even in pitch (exponential in
// frequency) when both ends are positive, linear otherwise.
AudioClip Sweep(std::string name, float fromHz, float toHz, float seconds,
                const Envelope& env = {}, Wave wave = Wave::Sine,
                int sampleRate = kSampleRate);

// White noise through a one-pole low-pass: brightness 1 is unfiltered, lower is
// duller (0.05 rumbles). Normalised to full scale before the envelope. The same
// seed gives the same clip.
AudioClip Noise(std::string name, float seconds, const Envelope& env = {},
                float brightness = 1.0f, std::uint32_t seed = 1,
                int sampleRate = kSampleRate);

// Notes one after another, each shaped by the same envelope.
AudioClip Melody(std::string name, const std::vector<Note>& notes, const Envelope& env = {},
                 Wave wave = Wave::Sine, int sampleRate = kSampleRate);

// Sums the layers (all at one sample rate). If the sum would pass full scale
// the whole clip is scaled down, keeping its shape.
AudioClip Mix(std::string name, const std::vector<Layer>& layers);

// Ramps the first and last `seconds` of the clip from and to exactly zero.
void FadeEdges(AudioClip& clip, float seconds = kEdgeFadeSeconds);

}  // namespace nf::synth
