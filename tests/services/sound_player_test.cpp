// The sound player: cues reach the output by name, a muted player sends
// nothing, the switch survives a restart, and the clips are fit to play.
#include "services/sound_player.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/audio_output.hpp"
#include "platform/headless/recording_audio_output.hpp"
#include "platform/random.hpp"
#include "services/cue_clips.hpp"
#include "services_fixture.hpp"

namespace nf {
namespace {

// The tests below loop over this list, so a new cue has to be added here to be covered by them.
constexpr SoundCue kAllCues[] = {SoundCue::Button,   SoundCue::Item, SoundCue::BulletHit, SoundCue::BallExplode,
                                 SoundCue::GameOver, SoundCue::Tick, SoundCue::Rewarded,  SoundCue::Unlock};

// Counts every play whatever its own mute flag says, and keeps the pitch, so
// that the player's own mute check and pitch choice can be seen.
class ProbeOutput : public AudioOutput {
 public:
  // Holds a copy of the clip's name, so a record stays valid whatever becomes of the clip.
  struct Play {
    std::string clip;
    float pitch;
  };
  std::vector<Play> plays;
  // Deliberately ignores muted_: a play that gets here while muted is the player's doing and must
  // be visible.
  void PlayOneShot(const AudioClip& clip, float, float pitch) override { plays.push_back({clip.name, pitch}); }
  void SetMuted(bool muted) override { muted_ = muted; }
  bool Muted() const override { return muted_; }

 private:
  bool muted_ = false;
};

class Sound : public testing::ServicesFixture {
 protected:
  RecordingAudioOutput recording;
  ProbeOutput probe;
};

TEST_F(Sound, EachCuePlaysItsClipOnceThroughTheOutput) {
  world->SetAudio(&recording);
  SoundPlayer player(*world, *prefs);
  std::vector<std::string> expected;
  for (SoundCue cue : kAllCues) {
    player.Play(cue);
    expected.emplace_back(CueName(cue));
  }
  // The same cue a second time must give a second play, not be dropped as already heard.
  player.Play(SoundCue::BulletHit);
  expected.emplace_back("BulletHit");
  EXPECT_EQ(recording.Played(), expected);
  EXPECT_FALSE(player.Muted()) << "not muted when nothing is stored";
}

TEST_F(Sound, AMutedPlayerSendsNothingAndTheSwitchAppliesToTheOutput) {
  world->SetAudio(&probe);
  SoundPlayer player(*world, *prefs);
  player.SwitchMute();
  EXPECT_TRUE(player.Muted());
  EXPECT_TRUE(probe.Muted());
  // The probe would record these even though it is muted, so an empty list can come only from the
  // player's own check.
  for (SoundCue cue : kAllCues) player.Play(cue);
  EXPECT_TRUE(probe.plays.empty()) << "the player checks its own switch, whatever the output does";
  player.SwitchMute();
  EXPECT_FALSE(probe.Muted());
  player.Play(SoundCue::Tick);
  ASSERT_EQ(probe.plays.size(), 1u);
  EXPECT_EQ(probe.plays[0].clip, "Tick");
}

TEST_F(Sound, TheMuteSwitchSurvivesAReopenedStoreAndIsAppliedAtStart) {
  world->SetAudio(&recording);
  { SoundPlayer(*world, *prefs).SwitchMute(); }
  ReopenPrefs();
  // The output was left muted by the first player. Clearing it here means that the check below can
  // pass only if the new player applies the stored flag.
  recording.SetMuted(false);
  SoundPlayer player(*world, *prefs);
  EXPECT_TRUE(player.Muted());
  EXPECT_TRUE(recording.Muted()) << "the stored flag reaches the output at start";
  player.Play(SoundCue::Button);
  EXPECT_TRUE(recording.Played().empty());
  player.SwitchMute();
  ReopenPrefs();
  EXPECT_FALSE(SoundPlayer(*world, *prefs).Muted());
}

TEST_F(Sound, HitTicksVaryInPitchWithoutTouchingTheGamesRandomStream) {
  world->SetAudio(&probe);
  SoundPlayer player(*world, *prefs);
  for (int i = 0; i < 40; ++i) player.Play(SoundCue::BulletHit);
  player.Play(SoundCue::Button);
  // 40 hits and one button click; the loop below indexes the first 40 and relies on this.
  ASSERT_EQ(probe.plays.size(), 41u);
  // Both start outside the permitted 0.9 to 1.1, so the first pitch within that range replaces
  // both.
  float low = 2.0f, high = 0.0f;
  for (int i = 0; i < 40; ++i) {
    low = std::min(low, probe.plays[i].pitch);
    high = std::max(high, probe.plays[i].pitch);
  }
  EXPECT_GT(high - low, 0.05f) << "rapid fire must not drone on one pitch";
  EXPECT_GE(low, 0.9f);
  EXPECT_LE(high, 1.1f) << "a slight variation, not a different sound";
  // Exact comparison is fine, as an unvaried pitch is passed on as 1 with no arithmetic to round
  // it.
  EXPECT_EQ(probe.plays.back().pitch, 1.0f) << "a button click keeps its pitch";

  // A second generator with the same seed stands for a stream nobody has drawn from. Had the 41
  // plays taken numbers from the world's generator, the two would be out of step here.
  Random untouched(7);  // the fixture's world seed
  for (int i = 0; i < 5; ++i) EXPECT_EQ(world->random.Value(), untouched.Value());
}

TEST_F(Sound, EveryCueHasAShortCleanClipWithinTheLimiterKnee) {
  SoundPlayer player(*world, *prefs);
  for (SoundCue cue : kAllCues) {
    const AudioClip& clip = player.Clip(cue);
    const std::string name(CueName(cue));
    EXPECT_EQ(clip.name, name);
    ASSERT_FALSE(clip.samples.empty()) << name;
    EXPECT_GT(clip.Length(), 0.02f) << name;
    EXPECT_LT(clip.Length(), 2.5f) << name;
    float peak = 0.0f;
    for (float s : clip.samples) peak = std::max(peak, std::fabs(s));
    // The small allowance covers float rounding at the peak itself.
    EXPECT_LE(peak, kCuePeak + 1e-6f) << name;
    EXPECT_GE(peak, 0.9f * kCuePeak) << name << ": about as loud as the others";
    EXPECT_LT(std::fabs(clip.samples.front()), 1e-3f) << name << ": starts without a click";
    EXPECT_LT(std::fabs(clip.samples.back()), 1e-3f) << name << ": ends without a click";
  }
}

// Where there are threads the clips are made on a worker, in a browser one a
// frame after the first: what a cue sounds like must not depend on where or
// when it was made.
TEST_F(Sound, ClipsMadeOnTheWorkerOrInSlicesAreTheOnesMadeInline) {
  // Made inline, as the reference for both other ways. Samples are compared exactly, so a clip may
  // not depend on which clips were made before it.
  const std::array<AudioClip, kSoundCueCount> made = SynthesiseCueClips();
  for (SoundPlayer::ClipMaking making : {SoundPlayer::ClipMaking::OnWorker, SoundPlayer::ClipMaking::InSlices}) {
    SoundPlayer player(*world, *prefs, making);
    // In slices this runs until all clips exist. With a worker MakeAhead returns false at once, so
    // the Clip calls below may come while the worker is still busy and must still return finished
    // clips.
    while (player.MakeAhead()) {
    }
    for (SoundCue cue : kAllCues) {
      const AudioClip& clip = player.Clip(cue);
      const AudioClip& expected = made[CueIndex(cue)];
      EXPECT_EQ(clip.name, expected.name);
      EXPECT_EQ(clip.sampleRate, expected.sampleRate) << expected.name;
      EXPECT_EQ(clip.samples, expected.samples) << expected.name << ": sample for sample";
    }
  }
}

TEST_F(Sound, InSlicesEachCallMakesOneClipAndACueAskedForEarlyIsMadeThen) {
  world->SetAudio(&recording);
  SoundPlayer player(*world, *prefs, SoundPlayer::ClipMaking::InSlices);
  // A separate copy to compare with, made without the player.
  const AudioClip unlock = SynthesiseCueClip(SoundCue::Unlock);
  // The last clip in line, played before any slice: made at once, and not again.
  player.Play(SoundCue::Unlock);
  EXPECT_EQ(recording.Played(), std::vector<std::string>{"Unlock"});
  EXPECT_EQ(player.Clip(SoundCue::Unlock).samples, unlock.samples);
  // The address is kept as well as the samples: making the remaining clips must neither rebuild
  // nor move this one, since a caller may still hold the reference.
  const AudioClip* madeEarly = &player.Clip(SoundCue::Unlock);
  int slices = 0;
  while (player.MakeAhead()) ++slices;
  EXPECT_EQ(slices, static_cast<int>(kSoundCueCount) - 1) << "one clip a call, the one made early skipped";
  // Once everything is made, further calls stay harmless and go on returning false.
  EXPECT_FALSE(player.MakeAhead());
  EXPECT_EQ(&player.Clip(SoundCue::Unlock), madeEarly);
  EXPECT_EQ(player.Clip(SoundCue::Unlock).samples, unlock.samples);
}

TEST_F(Sound, OnTheWorkerMakeAheadLeavesTheClipsToIt) {
  SoundPlayer player(*world, *prefs, SoundPlayer::ClipMaking::OnWorker);
  EXPECT_FALSE(player.MakeAhead()) << "the main thread neither waits for the worker nor makes a clip twice";
  // Asked for straight after construction, when the worker may not have reached it yet.
  EXPECT_EQ(player.Clip(SoundCue::Button).name, "Button");
}

TEST_F(Sound, EveryCueSoundsDifferent) {
  SoundPlayer player(*world, *prefs);
  for (SoundCue a : kAllCues) {
    for (SoundCue b : kAllCues) {
      // Leaves out a cue paired with itself and the mirror of each pair, so the eight cues give 8
      // * 7 / 2 = 28 comparisons.
      if (CueIndex(a) >= CueIndex(b)) continue;
      const auto& x = player.Clip(a).samples;
      const auto& y = player.Clip(b).samples;
      float difference = 0.0f;
      // Only the stretch both clips have is compared. A clip that was merely a shortened copy of
      // another would differ by 0 there and fail, although the lengths are not equal.
      const std::size_t common = std::min(x.size(), y.size());
      // One clearly different sample is enough, so this asks for distinct waveforms rather than
      // measuring how unlike they sound.
      for (std::size_t i = 0; i < common; ++i) difference = std::max(difference, std::fabs(x[i] - y[i]));
      EXPECT_GT(difference, 0.05f) << CueName(a) << " and " << CueName(b) << " share their opening";
    }
  }
}

}  // namespace
}  // namespace nf
