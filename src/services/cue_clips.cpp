// The sound of each cue, as a table of small synthesis recipes.
#include "services/cue_clips.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/synth.hpp"

namespace nf {
namespace {

using synth::Envelope;
using synth::Layer;
using synth::Note;
using synth::Wave;

// A dry click: a short triangle blip with a breath of noise on its front.
AudioClip Button() {
  return synth::Mix({}, {
      {synth::Tone({}, 1320.0f, 0.045f, {0.001f, 0.02f, 0.25f, 0.02f, 1.0f}, Wave::Triangle), 1.0f, 0.0f},
      {synth::Noise({}, 0.012f, {0.0005f, 0.006f, 0.2f, 0.005f, 1.0f}, 0.7f, 11), 0.35f, 0.0f},
  });
}

// A coin: two quick bright notes a fourth apart, the second left to ring.
AudioClip Item() {
  const Envelope ring{0.002f, 0.08f, 0.35f, 0.09f, 1.0f};
  return synth::Mix({}, {
      {synth::Melody({}, {{synth::MidiToHz(83), 0.06f}, {synth::MidiToHz(88), 0.2f}}, ring), 1.0f, 0.0f},
      {synth::Melody({}, {{synth::MidiToHz(95), 0.06f}, {synth::MidiToHz(100), 0.2f}}, ring), 0.25f, 0.0f},
  });
}

// A light tick that drops in pitch; the player varies its pitch per play.
AudioClip BulletHit() {
  return synth::Mix({}, {
      {synth::Sweep({}, 2200.0f, 900.0f, 0.05f, {0.001f, 0.02f, 0.3f, 0.025f, 1.0f}, Wave::Triangle), 1.0f, 0.0f},
      {synth::Noise({}, 0.02f, {0.0005f, 0.008f, 0.2f, 0.01f, 1.0f}, 0.5f, 23), 0.3f, 0.0f},
  });
}

// Weight from a falling sub thump and a dull rumble, a bright crack on top.
AudioClip BallExplode() {
  return synth::Mix({}, {
      {synth::Sweep({}, 150.0f, 40.0f, 0.45f, {0.003f, 0.15f, 0.5f, 0.25f, 1.0f}), 1.0f, 0.0f},
      {synth::Noise({}, 0.6f, {0.002f, 0.2f, 0.35f, 0.35f, 1.0f}, 0.06f, 37), 0.8f, 0.0f},
      {synth::Noise({}, 0.09f, {0.001f, 0.04f, 0.2f, 0.04f, 1.0f}, 0.6f, 41), 0.35f, 0.0f},
  });
}

// Four notes down a minor arpeggio, the last one held and sinking.
AudioClip GameOver() {
  const Envelope step{0.01f, 0.08f, 0.6f, 0.06f, 1.0f};
  const AudioClip phrase = synth::Melody({}, {{synth::MidiToHz(67), 0.17f},
                                              {synth::MidiToHz(63), 0.17f},
                                              {synth::MidiToHz(60), 0.17f}}, step, Wave::Triangle);
  return synth::Mix({}, {
      {phrase, 1.0f, 0.0f},
      {synth::Sweep({}, synth::MidiToHz(55), synth::MidiToHz(53), 0.6f, {0.01f, 0.1f, 0.6f, 0.35f, 1.0f},
                    Wave::Triangle), 1.0f, 0.51f},
      {synth::Sweep({}, synth::MidiToHz(43), synth::MidiToHz(41), 0.6f, {0.01f, 0.1f, 0.6f, 0.35f, 1.0f}),
       0.5f, 0.51f},
  });
}

// A wood-block tick for a countdown: a short sine with a faint overtone.
AudioClip Tick() {
  const Envelope knock{0.001f, 0.03f, 0.15f, 0.03f, 1.0f};
  return synth::Mix({}, {
      {synth::Tone({}, 880.0f, 0.07f, knock), 1.0f, 0.0f},
      {synth::Tone({}, 2640.0f, 0.04f, knock), 0.2f, 0.0f},
  });
}

// A fanfare: a rising major arpeggio over a chord that swells in under its top.
AudioClip Rewarded() {
  const Envelope bright{0.004f, 0.05f, 0.7f, 0.04f, 1.0f};
  const std::vector<Note> run = {{synth::MidiToHz(72), 0.09f}, {synth::MidiToHz(76), 0.09f},
                                 {synth::MidiToHz(79), 0.09f}, {synth::MidiToHz(84), 0.4f}};
  const Envelope swell{0.05f, 0.1f, 0.8f, 0.2f, 1.0f};
  return synth::Mix({}, {
      {synth::Melody({}, run, bright, Wave::Square), 0.35f, 0.0f},
      {synth::Melody({}, run, bright), 0.8f, 0.0f},
      {synth::Tone({}, synth::MidiToHz(64), 0.45f, swell, Wave::Triangle), 0.4f, 0.27f},
      {synth::Tone({}, synth::MidiToHz(67), 0.45f, swell, Wave::Triangle), 0.4f, 0.27f},
  });
}

// An unlock: a quick upward glide into a bell with an inharmonic partial.
AudioClip Unlock() {
  const Envelope bell{0.002f, 0.25f, 0.2f, 0.3f, 1.0f};
  return synth::Mix({}, {
      {synth::Sweep({}, 500.0f, 1200.0f, 0.08f, {0.002f, 0.03f, 0.7f, 0.02f, 1.0f}, Wave::Triangle), 0.5f, 0.0f},
      {synth::Tone({}, synth::MidiToHz(91), 0.7f, bell), 1.0f, 0.07f},
      {synth::Tone({}, synth::MidiToHz(91) * 2.76f, 0.35f, bell), 0.3f, 0.07f},
      {synth::Tone({}, synth::MidiToHz(86), 0.7f, bell), 0.6f, 0.07f},
  });
}

using Recipe = AudioClip (*)();
// In SoundCue order.
constexpr std::array<Recipe, kSoundCueCount> kRecipes = {Button, Item,     BulletHit, BallExplode,
                                                         GameOver, Tick,   Rewarded,  Unlock};

void ScaleToPeak(AudioClip& clip, float peak) {
  float highest = 0.0f;
  for (float s : clip.samples) highest = std::max(highest, std::fabs(s));
  if (highest <= 0.0f) return;
  const float gain = peak / highest;
  for (float& s : clip.samples) s *= gain;
}

}  // namespace

AudioClip SynthesiseCueClip(SoundCue cue) {
  const std::size_t i = CueIndex(cue);
  AudioClip clip = kRecipes[i]();
  clip.name = std::string(kSoundCueNames[i]);
  ScaleToPeak(clip, kCuePeak);
  return clip;
}

std::array<AudioClip, kSoundCueCount> SynthesiseCueClips() {
  std::array<AudioClip, kSoundCueCount> clips;
  for (std::size_t i = 0; i < kSoundCueCount; ++i) clips[i] = SynthesiseCueClip(static_cast<SoundCue>(i));
  return clips;
}

}  // namespace nf
