// Clip synthesis: oscillators, envelope, noise and layer mixing.
#include "platform/synth.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <utility>

namespace nf::synth {
namespace {

constexpr double kTwoPi = 6.283185307179586;

// Written as a negated comparison so that NaN counts as no length too, along with zero and
// negative times; the unsigned cast therefore never sees a negative. Rounds to the nearest sample:
// 0.002 s at 44100 is 88.2, so 88.
std::size_t SampleCount(float seconds, int sampleRate) {
  if (!(seconds > 0.0f) || sampleRate <= 0) return 0;
  return static_cast<std::size_t>(std::lround(static_cast<double>(seconds) * sampleRate));
}

AudioClip Blank(std::string name, std::size_t count, int sampleRate) {
  AudioClip clip;
  clip.name = std::move(name);
  clip.sampleRate = sampleRate;
  clip.samples.assign(count, 0.0f);
  return clip;
}

// Each wave takes a phase in [0, 1) and starts at zero (square aside) rising,
// so that the fade at the start has little to hide.
float SineWave(double phase) { return static_cast<float>(std::sin(kTwoPi * phase)); }
float SquareWave(double phase) { return phase < 0.5 ? 1.0f : -1.0f; }
// A quarter-turn shift makes phase 0 land on the rising zero: shifted is 0.25 and 1 - 4 * 0.25 =
// 0. Phase 0.25 gives the top, 1, and phase 0.75 wraps to 0 and gives -1.
float TriangleWave(double phase) {
  const double shifted = phase + 0.25 - std::floor(phase + 0.25);
  return static_cast<float>(1.0 - 4.0 * std::fabs(shifted - 0.5));
}
// Half a turn ahead, so phase 0 gives 0; the drop from 1 to -1 falls at phase 0.5, in the middle
// of the cycle.
float SawWave(double phase) {
  const double shifted = phase + 0.5 - std::floor(phase + 0.5);
  return static_cast<float>(2.0 * shifted - 1.0);
}

using WaveFunction = float (*)(double);
// In the order of the Wave enumerators, because Sweep indexes this table with the enum's value.
constexpr std::array<WaveFunction, 4> kWaves = {SineWave, SquareWave, TriangleWave, SawWave};

// The level before env.peak is applied. The strict comparisons skip the division when attack or
// decay is 0. With the default envelope, t = 0.03 is 0.025 into the decay, half of it: 1 - 0.3 *
// 0.5 = 0.85.
float AttackDecayLevel(const Envelope& env, float t) {
  if (t < env.attack) return t / env.attack;
  const float intoDecay = t - env.attack;
  if (intoDecay < env.decay) return 1.0f - (1.0f - env.sustain) * (intoDecay / env.decay);
  return env.sustain;
}

// A factor on top of the attack and decay level, so in a short clip the release may overlap them.
// With the default release of 0.05, 0.01 s before the end gives 0.2. A release of 0 returns 1
// throughout and never divides.
float ReleaseLevel(const Envelope& env, float t, float total) {
  const float left = total - t;
  if (left >= env.release) return 1.0f;
  return std::max(0.0f, left / env.release);
}

// Shapes the clip with the envelope, then fades its edges.
void Shape(AudioClip& clip, const Envelope& env) {
  const float rate = static_cast<float>(clip.sampleRate);
  // Taken from the rounded sample count, not the seconds asked for, so that the release is timed
  // against the clip's real end.
  const float total = static_cast<float>(clip.samples.size()) / rate;
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    const float t = static_cast<float>(i) / rate;
    clip.samples[i] *= env.peak * AttackDecayLevel(env, t) * ReleaseLevel(env, t, total);
  }
  FadeEdges(clip);
}

float GlideHz(float fromHz, float toHz, double progress) {
  // A steady tone: the power below would give exactly this, at a cost per
  // sample that was most of the start-up's synthesis.
  if (fromHz == toHz) return fromHz;
  // Equal steps of progress multiply the frequency by equal ratios: halfway from 200 to 800 Hz is
  // 400, where a straight line would give 500. A ratio needs both ends positive; other glides take
  // the line below.
  if (fromHz > 0.0f && toHz > 0.0f) {
    return static_cast<float>(fromHz * std::pow(static_cast<double>(toHz) / fromHz, progress));
  }
  return static_cast<float>(fromHz + (toHz - fromHz) * progress);
}

float Peak(const std::vector<float>& samples) {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

void Scale(std::vector<float>& samples, float factor) {
  for (float& s : samples) s *= factor;
}

}  // namespace

float MidiToHz(int note) {
  return static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0));
}

AudioClip Tone(std::string name, float freqHz, float seconds, const Envelope& env, Wave wave,
               int sampleRate) {
  // Equal ends put Sweep on its steady path, which computes the phase step once.
  return Sweep(std::move(name), freqHz, freqHz, seconds, env, wave, sampleRate);
}

AudioClip Sweep(std::string name, float fromHz, float toHz, float seconds, const Envelope& env,
                Wave wave, int sampleRate) {
  AudioClip clip = Blank(std::move(name), SampleCount(seconds, sampleRate), sampleRate);
  const WaveFunction oscillator = kWaves[static_cast<std::size_t>(wave)];
  // Progress is i / count, so the last sample stays one step short of toHz. An empty clip never
  // reaches the division.
  const double count = static_cast<double>(clip.samples.size());
  double phase = 0.0;  // accumulated, so a changing frequency stays continuous
  const bool steady = fromHz == toHz;
  const float steadyStep = fromHz / static_cast<float>(sampleRate);
  for (std::size_t i = 0; i < clip.samples.size(); ++i) {
    // Sampled before the phase advances, so the clip begins at phase 0.
    clip.samples[i] = oscillator(phase);
    const float hz = steady ? fromHz : GlideHz(fromHz, toHz, static_cast<double>(i) / count);
    phase += steady ? steadyStep : hz / static_cast<float>(sampleRate);
    // Within [0, 1) the floor is 0: only a wrap needs it.
    if (phase >= 1.0 || phase < 0.0) phase -= std::floor(phase);
  }
  Shape(clip, env);
  return clip;
}

AudioClip Noise(std::string name, float seconds, const Envelope& env, float brightness,
                std::uint32_t seed, int sampleRate) {
  AudioClip clip = Blank(std::move(name), SampleCount(seconds, sampleRate), sampleRate);
  // The lower bound keeps the filter moving: at 0 the filtered value would never leave 0 and the
  // clip would be silent.
  const float smoothing = std::clamp(brightness, 0.001f, 1.0f);
  std::uint32_t state = seed != 0 ? seed : 1;  // xorshift never leaves zero
  float filtered = 0.0f;
  for (float& sample : clip.samples) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits fit a float exactly; scaled by 2 / 2^24 and moved down by 1 they cover [-1,
    // 1).
    const float white = static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    // One-pole low-pass: each sample moves the output by the fraction `smoothing` of its distance
    // to the new noise value.
    filtered += smoothing * (white - filtered);
    sample = filtered;
  }
  // Filtering lowers the level; bring every brightness up to full scale.
  const float peak = Peak(clip.samples);
  // Done before Shape, so env.peak sets the loudness whatever the brightness. An empty clip has
  // peak 0 and skips the division.
  if (peak > 0.0f) Scale(clip.samples, 1.0f / peak);
  Shape(clip, env);
  return clip;
}

AudioClip Melody(std::string name, const std::vector<Note>& notes, const Envelope& env,
                 Wave wave, int sampleRate) {
  AudioClip clip = Blank(std::move(name), 0, sampleRate);
  for (const Note& note : notes) {
    // A negative frequency is a rest as well. Each tone comes from Tone with its own envelope and
    // edge fades, so neighbouring notes meet at silence.
    if (note.freqHz > 0.0f) {
      const AudioClip tone = Tone({}, note.freqHz, note.seconds, env, wave, sampleRate);
      clip.samples.insert(clip.samples.end(), tone.samples.begin(), tone.samples.end());
    } else {
      clip.samples.resize(clip.samples.size() + SampleCount(note.seconds, sampleRate), 0.0f);
    }
  }
  return clip;
}

AudioClip Mix(std::string name, const std::vector<Layer>& layers) {
  const int rate = layers.empty() ? kSampleRate : layers.front().clip.sampleRate;
  std::size_t length = 0;
  for (const Layer& layer : layers) {
    assert(layer.clip.sampleRate == rate && "synth::Mix layers must share one sample rate");
    // The mix ends with the layer that ends last. The second loop rounds the start through the
    // same SampleCount, which keeps start + i below this length. A negative start counts as 0.
    length = std::max(length, SampleCount(layer.startSeconds, rate) + layer.clip.samples.size());
  }
  AudioClip clip = Blank(std::move(name), length, rate);
  for (const Layer& layer : layers) {
    const std::size_t start = SampleCount(layer.startSeconds, rate);
    for (std::size_t i = 0; i < layer.clip.samples.size(); ++i) {
      clip.samples[start + i] += layer.clip.samples[i] * layer.gain;
    }
  }
  const float peak = Peak(clip.samples);
  // Only ever scaled down: a peak of 1.6 gives a factor of 0.625, while a quiet mix keeps its
  // level.
  if (peak > 1.0f) Scale(clip.samples, 1.0f / peak);
  FadeEdges(clip);
  return clip;
}

void FadeEdges(AudioClip& clip, float seconds) {
  const std::size_t count = clip.samples.size();
  // At most half the clip, so the two ramps never overlap: a fade of 88 samples becomes 50 in a
  // clip of 100.
  const std::size_t fade = std::min(SampleCount(seconds, clip.sampleRate), count / 2);
  for (std::size_t i = 0; i < fade; ++i) {
    // Starts at 0 and stops one step short of 1. The same gain goes to the mirrored sample, so the
    // outermost sample at each end becomes exactly 0.
    const float gain = static_cast<float>(i) / static_cast<float>(fade);
    clip.samples[i] *= gain;
    clip.samples[count - 1 - i] *= gain;
  }
}

}  // namespace nf::synth
