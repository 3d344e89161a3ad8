// Tests of the sound output: the voice mixer and its limiter, clip synthesis,
// the recording and silent outputs, and the SDL device on SDL's dummy driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_clip.hpp"
#include "platform/audio_mixer.hpp"
#include "platform/audio_output.hpp"
#include "platform/headless/recording_audio_output.hpp"
#include "platform/sdl/sdl_audio_output.hpp"
#include "platform/synth.hpp"

namespace nf {
namespace {

AudioClip MakeClip(std::string name, std::vector<float> samples, int rate = 44100) {
  AudioClip clip;
  clip.name = std::move(name);
  clip.sampleRate = rate;
  clip.samples = std::move(samples);
  return clip;
}

// Sample i holds i * step: linear interpolation of a ramp is exact, so any
// playback position can be read back from the output.
AudioClip Ramp(std::string name, std::size_t count, float step = 1e-5f, int rate = 44100) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<float>(i) * step;
  return MakeClip(std::move(name), std::move(samples), rate);
}

AudioClip FullScaleSquare(std::string name, std::size_t count, std::size_t period) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = (i % period) < period / 2 ? 1.0f : -1.0f;
  return MakeClip(std::move(name), std::move(samples));
}

std::vector<float> MixFrames(AudioMixer& mixer, int frames) {
  // Filled with junk: Mix must overwrite, not add to, what the buffer held.
  std::vector<float> out(static_cast<std::size_t>(frames * mixer.Channels()), 7.0f);
  mixer.Mix(out.data(), frames);
  return out;
}

// Sign changes, ignoring exact zeros: two per cycle for every wave here.
int SignChanges(const std::vector<float>& s, std::size_t begin, std::size_t end) {
  int changes = 0;
  float last = 0.0f;
  for (std::size_t i = begin; i < end; ++i) {
    if (s[i] == 0.0f) continue;
    if (last != 0.0f && (s[i] > 0.0f) != (last > 0.0f)) ++changes;
    last = s[i];
  }
  return changes;
}

std::size_t At(float seconds, int rate = 44100) {
  return static_cast<std::size_t>(std::lround(seconds * rate));
}

// ---------------------------------------------------------------- limiter

TEST(SoftLimit, PassesQuietSamplesAndBendsLoudOnesBelowFullScale) {
  for (float x : {0.0f, 0.1f, -0.3f, 0.5f, -0.5f}) EXPECT_EQ(SoftLimit(x), x) << x;

  float previous = SoftLimit(-20.0f);
  for (float x = -20.0f; x <= 20.0f; x += 0.01f) {
    const float y = SoftLimit(x);
    ASSERT_GE(y, -1.0f) << x;
    ASSERT_LE(y, 1.0f) << x;
    ASSERT_LE(std::fabs(y), std::fabs(x) + 1e-7f) << x;
    ASSERT_GE(y, previous) << "not monotonic at " << x;
    previous = y;
  }
  // No kink at the knee: just above it the slope is still about 1.
  EXPECT_GT((SoftLimit(kLimiterKnee + 0.01f) - kLimiterKnee) / 0.01f, 0.99f);
  // Loud levels stay apart instead of flattening into a hard clip.
  EXPECT_LT(SoftLimit(1.0f), SoftLimit(1.5f));
  EXPECT_LT(SoftLimit(1.5f), 1.0f);
}

// ---------------------------------------------------------------- mixer

TEST(AudioMixer, ManyLoudVoicesStayWithinFullScaleAndKeepTheirSign) {
  std::vector<AudioClip> clips;
  for (int i = 0; i < 8; ++i) clips.push_back(FullScaleSquare("sq" + std::to_string(i), 4000, 100));
  AudioMixer mixer;
  for (const AudioClip& clip : clips) {
    for (int v = 0; v < AudioMixer::kVoicesPerClip; ++v) mixer.Play(clip, 1.0f);
  }
  ASSERT_EQ(mixer.ActiveVoices(), AudioMixer::kVoiceCount);

  const std::vector<float> out = MixFrames(mixer, 2000);
  for (std::size_t i = 0; i < out.size(); ++i) {
    ASSERT_GE(out[i], -1.0f) << i;
    ASSERT_LE(out[i], 1.0f) << i;
  }
  // 32 voices in phase: loud, and the square's sign survives the limiter.
  EXPECT_GT(out[0], 0.99f);
  EXPECT_LT(out[2 * 50], -0.99f);
}

TEST(AudioMixer, QuietClipPassesUnchangedToEveryChannel) {
  const synth::Envelope flat{0.0f, 0.0f, 1.0f, 0.0f, 0.8f};
  const AudioClip clip = synth::Tone("sine", 440.0f, 0.05f, flat);
  for (int channels : {1, 2}) {
    AudioMixer mixer(44100, channels);
    mixer.Play(clip, 0.5f);
    const int frames = static_cast<int>(clip.samples.size());
    const std::vector<float> out = MixFrames(mixer, frames);
    for (int f = 0; f < frames; ++f) {
      for (int c = 0; c < channels; ++c) {
        ASSERT_NEAR(out[static_cast<std::size_t>(f * channels + c)], 0.5f * clip.samples[static_cast<std::size_t>(f)], 1e-6f)
            << "channels " << channels << " frame " << f;
      }
    }
  }
}

TEST(AudioMixer, SameClipKeepsAtMostFourVoices) {
  const AudioClip clip = Ramp("tick", 5000);
  const AudioClip other = Ramp("other", 5000);
  AudioMixer mixer;
  for (int i = 0; i < 10; ++i) mixer.Play(clip);
  EXPECT_EQ(mixer.ActiveVoices(clip), AudioMixer::kVoicesPerClip);
  EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::kVoicesPerClip);
  mixer.Play(other);  // the limit is per clip, not for the whole mixer
  EXPECT_EQ(mixer.ActiveVoices(other), 1);
  EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::kVoicesPerClip + 1);
}

TEST(AudioMixer, FifthPlayOfAClipReplacesItsOldestVoice) {
  const AudioClip ramp = Ramp("ramp", 2000);
  AudioMixer mixer(44100, 1);
  for (int i = 0; i < 4; ++i) {
    mixer.Play(ramp);
    MixFrames(mixer, 100);
  }
  // Voices now at positions 400, 300, 200, 100. The new one starts at 0.
  mixer.Play(ramp);
  const float next = MixFrames(mixer, 1)[0];
  EXPECT_NEAR(next, (300 + 200 + 100 + 0) * 1e-5f, 1e-6f)
      << "the oldest voice (at 400) should have been the one replaced";
}

TEST(AudioMixer, FullMixerGivesUpItsOldestVoice) {
  std::vector<AudioClip> clips;
  for (int i = 0; i < 8; ++i) clips.push_back(Ramp("c" + std::to_string(i), 3000));
  const AudioClip late = Ramp("late", 3000);
  AudioMixer mixer;
  for (const AudioClip& clip : clips) {
    for (int v = 0; v < AudioMixer::kVoicesPerClip; ++v) mixer.Play(clip);
  }
  mixer.Play(late);
  EXPECT_EQ(mixer.ActiveVoices(), AudioMixer::kVoiceCount);
  EXPECT_EQ(mixer.ActiveVoices(late), 1);
  EXPECT_EQ(mixer.ActiveVoices(clips.front()), AudioMixer::kVoicesPerClip - 1);
  EXPECT_EQ(mixer.ActiveVoices(clips.back()), AudioMixer::kVoicesPerClip);
}

TEST(AudioMixer, ClipPlaysOnceThenItsVoiceFrees) {
  // Longer than one internal mixing block, so the voice crosses block edges.
  const AudioClip ramp = Ramp("ramp", 1200);
  AudioMixer mixer;
  mixer.Play(ramp);
  const std::vector<float> out = MixFrames(mixer, 1500);
  for (std::size_t f = 0; f < 1500; ++f) {
    const float expected = f < 1200 ? ramp.samples[f] : 0.0f;
    ASSERT_NEAR(out[2 * f], expected, 1e-6f) << f;
    ASSERT_EQ(out[2 * f + 1], out[2 * f]) << f;
  }
  EXPECT_EQ(mixer.ActiveVoices(), 0);
  for (float s : MixFrames(mixer, 300)) ASSERT_EQ(s, 0.0f);
}

TEST(AudioMixer, PlaybackLengthFollowsPitchAndClipRate) {
  struct Case {
    int clipRate;
    float pitch;
    int frames;  // output frames until the voice frees, for a 1000-sample clip
  };
  const Case cases[] = {{44100, 1.0f, 1000}, {44100, 2.0f, 500}, {44100, 0.5f, 2000},
                        {22050, 1.0f, 2000}, {88200, 1.0f, 500}, {22050, 2.0f, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "rate " << c.clipRate << " pitch " << c.pitch);
    const AudioClip ramp = Ramp("ramp", 1000, 1e-5f, c.clipRate);
    const double step = c.pitch * c.clipRate / 44100.0;
    AudioMixer mixer(44100, 1);
    mixer.Play(ramp, 1.0f, c.pitch);
    for (int f = 0; f < c.frames; ++f) {
      ASSERT_EQ(mixer.ActiveVoices(), 1) << "freed early, at frame " << f;
      const float out = MixFrames(mixer, 1)[0];
      // The last frame interpolates towards the silence after the clip.
      if (f < c.frames - 2) {
        ASSERT_NEAR(out, f * step * 1e-5, 1e-6) << f;
      }
    }
    EXPECT_EQ(mixer.ActiveVoices(), 0);
  }
}

TEST(AudioMixer, IgnoresPlaysThatCouldNotSound) {
  const AudioClip empty = MakeClip("empty", {});
  const AudioClip noRate = MakeClip("norate", {0.5f, 0.5f}, 0);
  const AudioClip fine = Ramp("fine", 100);
  struct Case {
    const AudioClip* clip;
    float volume;
    float pitch;
  };
  const Case cases[] = {{&empty, 1.0f, 1.0f}, {&noRate, 1.0f, 1.0f}, {&fine, 0.0f, 1.0f},
                        {&fine, -1.0f, 1.0f}, {&fine, 1.0f, 0.0f},  {&fine, 1.0f, -2.0f}};
  for (const Case& c : cases) {
    AudioMixer mixer;
    mixer.Play(*c.clip, c.volume, c.pitch);
    EXPECT_EQ(mixer.ActiveVoices(), 0) << c.clip->name << " volume " << c.volume << " pitch " << c.pitch;
  }
}

// ---------------------------------------------------------------- synthesis

TEST(Synth, ClipsFadeFromAndToZeroAndHaveTheRequestedLength) {
  // No attack and no release: only the edge fade stands between these and a click.
  const synth::Envelope abrupt{0.0f, 0.0f, 1.0f, 0.0f};
  struct Case {
    AudioClip clip;
    float seconds;
  };
  const AudioClip a = synth::Tone("a", 300.0f, 0.1f, abrupt, synth::Wave::Square);
  const std::vector<Case> cases = {
      {synth::Tone("sine", 440.0f, 0.25f, abrupt, synth::Wave::Sine), 0.25f},
      {synth::Tone("square", 440.0f, 0.1f, abrupt, synth::Wave::Square), 0.1f},
      {synth::Tone("triangle", 440.0f, 0.1f, abrupt, synth::Wave::Triangle), 0.1f},
      {synth::Tone("saw", 123.0f, 0.3f, abrupt, synth::Wave::Saw), 0.3f},
      {synth::Tone("default", 660.0f, 0.2f), 0.2f},
      {synth::Sweep("sweep", 900.0f, 90.0f, 0.4f, abrupt, synth::Wave::Square), 0.4f},
      {synth::Noise("noise", 0.15f, abrupt), 0.15f},
      {synth::Noise("rumble", 0.5f, abrupt, 0.05f, 7), 0.5f},
      {synth::Melody("melody", {{440.0f, 0.1f}, {0.0f, 0.05f}, {660.0f, 0.12f}}, abrupt), 0.27f},
      {synth::Mix("mix", {{a, 1.0f, 0.0f}, {a, 1.0f, 0.05f}}), 0.15f},
      {synth::Tone("short", 440.0f, 0.001f, abrupt, synth::Wave::Square), 0.001f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip.name);
    const std::vector<float>& s = c.clip.samples;
    ASSERT_FALSE(s.empty());
    EXPECT_NEAR(c.clip.Length(), c.seconds, 1.0 / c.clip.sampleRate);
    const std::size_t fade = std::min(At(synth::kEdgeFadeSeconds, c.clip.sampleRate), s.size() / 2);
    for (std::size_t i = 0; i < fade; ++i) {
      const float bound = static_cast<float>(i) / static_cast<float>(fade) + 1e-6f;
      ASSERT_LE(std::fabs(s[i]), bound) << "start, sample " << i;
      ASSERT_LE(std::fabs(s[s.size() - 1 - i]), bound) << "end, sample " << i;
    }
    for (float v : s) ASSERT_LE(std::fabs(v), 1.0f);
  }
}

TEST(Synth, ToneHasTheRequestedPitchForEveryWave) {
  const synth::Envelope gentle{0.01f, 0.0f, 1.0f, 0.01f};
  struct Case {
    synth::Wave wave;
    int rate;
  };
  const Case cases[] = {{synth::Wave::Sine, 44100},     {synth::Wave::Square, 44100},
                        {synth::Wave::Triangle, 44100}, {synth::Wave::Saw, 44100},
                        {synth::Wave::Sine, 22050},     {synth::Wave::Square, 48000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "wave " << static_cast<int>(c.wave) << " rate " << c.rate);
    const AudioClip clip = synth::Tone("t", 440.0f, 1.0f, gentle, c.wave, c.rate);
    EXPECT_EQ(clip.sampleRate, c.rate);
    EXPECT_EQ(clip.samples.size(), static_cast<std::size_t>(c.rate));
    EXPECT_NEAR(SignChanges(clip.samples, 0, clip.samples.size()), 880, 3);
  }
}

TEST(Synth, EnvelopeShapesTheLevel) {
  // A square wave is always at full swing, so its magnitude is the envelope.
  const synth::Envelope env{0.1f, 0.1f, 0.5f, 0.2f, 0.8f};
  const AudioClip clip = synth::Tone("env", 200.0f, 1.0f, env, synth::Wave::Square);
  struct Case {
    float t;
    float level;
  };
  const Case cases[] = {{0.05f, 0.4f},  {0.1f, 0.8f},  {0.15f, 0.6f},
                        {0.5f, 0.4f},   {0.9f, 0.2f},  {0.99f, 0.02f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(std::fabs(clip.samples[At(c.t)]), c.level, 0.01f) << "t = " << c.t;
  }
}

TEST(Synth, SweepGlidesEvenlyInPitchBetweenItsEnds) {
  struct Case {
    float from, to;
    int firstTenth, lastTenth;  // expected sign changes in the first and last 0.1 s
  };
  // An exponential glide from 200 to 800 Hz averages about 215 Hz over its first
  // tenth and 747 Hz over its last; a linear one would give 230 and 770.
  const Case cases[] = {{200.0f, 800.0f, 43, 149}, {800.0f, 200.0f, 149, 43}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " to " << c.to);
    const AudioClip clip = synth::Sweep("sweep", c.from, c.to, 1.0f);
    EXPECT_NEAR(SignChanges(clip.samples, 0, At(0.1f)), c.firstTenth, 2);
    EXPECT_NEAR(SignChanges(clip.samples, At(0.9f), clip.samples.size()), c.lastTenth, 2);
  }
}

TEST(Synth, NoiseRepeatsBySeedAndDarkensWithLowBrightness) {
  const synth::Envelope flat{0.0f, 0.0f, 1.0f, 0.0f};
  const AudioClip a = synth::Noise("n", 0.2f, flat, 1.0f, 42);
  const AudioClip b = synth::Noise("n", 0.2f, flat, 1.0f, 42);
  const AudioClip c = synth::Noise("n", 0.2f, flat, 1.0f, 43);
  const AudioClip dark = synth::Noise("n", 0.2f, flat, 0.05f, 42);
  EXPECT_EQ(a.samples, b.samples);
  EXPECT_NE(a.samples, c.samples);
  const int bright = SignChanges(a.samples, 0, a.samples.size());
  EXPECT_GT(bright, 3000);  // white noise changes sign about every other sample
  EXPECT_LT(SignChanges(dark.samples, 0, dark.samples.size()), bright / 4);
  // Filtering lowers the level; the clip is brought back to full scale.
  float peak = 0.0f;
  for (float s : dark.samples) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.95f);
}

TEST(Synth, MelodyPlaysNotesInOrderWithSilentRests) {
  const AudioClip clip = synth::Melody("m", {{440.0f, 0.1f}, {0.0f, 0.05f}, {880.0f, 0.1f}});
  ASSERT_EQ(clip.samples.size(), At(0.25f));
  for (std::size_t i = At(0.1f); i < At(0.15f); ++i) ASSERT_EQ(clip.samples[i], 0.0f) << i;
  EXPECT_NEAR(SignChanges(clip.samples, 0, At(0.1f)), 88, 2);
  EXPECT_NEAR(SignChanges(clip.samples, At(0.15f), At(0.25f)), 176, 2);
}

TEST(Synth, MixPlacesLayersAndScalesDownOnlyWhenLoud) {
  const AudioClip tone = synth::Tone("tone", 500.0f, 0.1f);
  const std::size_t body = tone.samples.size();
  const std::size_t edge = At(synth::kEdgeFadeSeconds);  // Mix fades its own edges again

  const AudioClip spaced = synth::Mix("spaced", {{tone, 1.0f, 0.0f}, {tone, 1.0f, 0.2f}});
  ASSERT_EQ(spaced.samples.size(), At(0.2f) + body);
  for (std::size_t i = body; i < At(0.2f); ++i) ASSERT_EQ(spaced.samples[i], 0.0f) << i;
  for (std::size_t i = 0; i < body - edge; ++i) {
    ASSERT_NEAR(spaced.samples[At(0.2f) + i], tone.samples[i], 1e-6f) << i;
  }

  const AudioClip quiet = synth::Mix("quiet", {{tone, 0.25f, 0.0f}, {tone, 0.25f, 0.0f}});
  for (std::size_t i = edge; i < body - edge; ++i) {
    ASSERT_NEAR(quiet.samples[i], 0.5f * tone.samples[i], 1e-6f) << "quiet mixes are not raised";
  }

  float tonePeak = 0.0f;
  for (float s : tone.samples) tonePeak = std::max(tonePeak, std::fabs(s));
  const AudioClip loud = synth::Mix("loud", {{tone, 1.0f, 0.0f}, {tone, 1.0f, 0.0f}});
  for (std::size_t i = edge; i < body - edge; ++i) {
    ASSERT_NEAR(loud.samples[i], tone.samples[i] / tonePeak, 1e-5f) << "shape kept at " << i;
  }
}

TEST(Synth, MidiNotesAreEqualTempered) {
  struct Case {
    int note;
    float hz;
  };
  const Case cases[] = {{69, 440.0f}, {81, 880.0f}, {57, 220.0f}, {60, 261.6256f}, {72, 523.2511f}};
  for (const Case& c : cases) EXPECT_NEAR(synth::MidiToHz(c.note), c.hz, 1e-3f) << c.note;
}

// ---------------------------------------------------------------- outputs

TEST(RecordingAudioOutput, RecordsNamesInOrderAndNothingWhileMuted) {
  const AudioClip a = MakeClip("a", {0.1f});
  const AudioClip b = MakeClip("b", {0.1f});
  RecordingAudioOutput output;
  AudioOutput& sound = output;
  sound.PlayOneShot(a);
  sound.PlayOneShot(b, 0.5f, 2.0f);
  sound.PlayOneShot(a);
  EXPECT_EQ(output.Played(), (std::vector<std::string>{"a", "b", "a"}));

  sound.SetMuted(true);
  EXPECT_TRUE(sound.Muted());
  sound.PlayOneShot(b);
  EXPECT_EQ(output.Played(), (std::vector<std::string>{"a", "b", "a"}));

  sound.SetMuted(false);
  sound.PlayOneShot(b);
  EXPECT_EQ(output.Played(), (std::vector<std::string>{"a", "b", "a", "b"}));

  output.Clear();
  EXPECT_TRUE(output.Played().empty());
  sound.PlayOneShot(a);
  EXPECT_EQ(output.Played(), (std::vector<std::string>{"a"}));
}

TEST(RecordingAudioOutput, ALongRunKeepsTheLatestPlaysInOrderWithinItsCapacity) {
  const AudioClip clips[] = {MakeClip("0", {0.1f}), MakeClip("1", {0.1f}), MakeClip("2", {0.1f})};
  RecordingAudioOutput output;
  const std::size_t plays = RecordingAudioOutput::kCapacity * 3 + 7;
  for (std::size_t i = 0; i < plays; ++i) output.PlayOneShot(clips[i % 3]);
  const std::vector<std::string>& played = output.Played();
  ASSERT_LE(played.size(), RecordingAudioOutput::kCapacity);
  ASSERT_GE(played.size(), RecordingAudioOutput::kCapacity / 2);
  // The record ends with the very last play and runs on in play order.
  for (std::size_t back = 0; back < played.size(); ++back) {
    const std::size_t play = plays - 1 - back;
    ASSERT_EQ(played[played.size() - 1 - back], std::to_string(play % 3)) << "play " << play;
  }
}

TEST(SilentAudioOutput, KeepsTheMuteFlagForTheSoundSwitch) {
  SilentAudioOutput output;
  AudioOutput& sound = output;
  EXPECT_FALSE(sound.Muted());
  sound.SetMuted(true);
  EXPECT_TRUE(sound.Muted());
  sound.SetMuted(false);
  EXPECT_FALSE(sound.Muted());
}

// Picks SDL's audio driver for one test and puts the choice back afterwards.
class AudioDriverScope {
 public:
  explicit AudioDriverScope(const char* driver) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  }
  ~AudioDriverScope() { SDL_ResetHint(SDL_HINT_AUDIODRIVER); }
  AudioDriverScope(const AudioDriverScope&) = delete;
  AudioDriverScope& operator=(const AudioDriverScope&) = delete;
};

TEST(SdlAudioOutput, NoDeviceGivesNullAndAOneLineReason) {
  AudioDriverScope scope("no_such_driver");
  std::string error;
  EXPECT_EQ(SdlAudioOutput::Open(&error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_EQ(SdlAudioOutput::Open(nullptr), nullptr);  // the reason is optional
}

bool WaitForSilence(const SdlAudioOutput& output) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (output.ActiveVoices() != 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SdlAudioOutput, DeviceCallbackPlaysVoicesOutAndMuteCutsThem) {
  AudioDriverScope scope("dummy");
  std::string error;
  const std::unique_ptr<SdlAudioOutput> output = SdlAudioOutput::Open(&error);
  ASSERT_NE(output, nullptr) << error;

  const AudioClip blip = synth::Tone("blip", 880.0f, 0.02f);
  output->PlayOneShot(blip);
  EXPECT_TRUE(WaitForSilence(*output)) << "the audio callback never drained the voice";

  const AudioClip drone = synth::Tone("drone", 110.0f, 30.0f);
  output->PlayOneShot(drone);
  EXPECT_EQ(output->ActiveVoices(), 1);
  output->SetMuted(true);
  EXPECT_TRUE(output->Muted());
  EXPECT_EQ(output->ActiveVoices(), 0);
  output->PlayOneShot(drone);
  EXPECT_EQ(output->ActiveVoices(), 0);
  output->SetMuted(false);
  output->PlayOneShot(blip);
  EXPECT_TRUE(WaitForSilence(*output));
}

}  // namespace
}  // namespace nf
