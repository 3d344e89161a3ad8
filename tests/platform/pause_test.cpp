// World pause: game components stand still under a hold, objects marked to
// run while paused go on by the unpaused clock, and play resumes exactly.
#include <memory>
#include <vector>

#include "platform/audio_output.hpp"
#include "platform/pause_hold.hpp"
#include "platform/scene.hpp"
#include "world_fixture.hpp"

namespace nf {
namespace {

// Counts its frame calls and notes the frame on which its timed waits end.
class Ticker : public Component {
 public:
  int frameCalls = 0;
  std::vector<std::uint64_t> waitsEnded;
  std::vector<std::uint64_t> delayedCalls;

  void OnCreate() override { RegisterMethod("Ring", &Ticker::Ring); }
  void OnFrame() override { ++frameCalls; }
  void Ring() { delayedCalls.push_back(GetWorld().time.FrameCount()); }

  Sequence WaitHalfSeconds() {
    for (;;) {
      co_await Seconds(0.5f);
      waitsEnded.push_back(GetWorld().time.FrameCount());
    }
  }
};

class PauseTest : public testing::WorldFixture {
 protected:
  Ticker* game = nullptr;
  Ticker* panel = nullptr;

  void SetUp() override {
    LoadScene([this](Scene& scene) {
      game = &scene.CreateObject("Game").AddComponent<Ticker>();
      SceneObject& panelRoot = scene.CreateObject("Panel");
      panelRoot.SetRunsWhilePaused(true);
      // A child of the marked object runs while paused too.
      panel = &scene.CreateObject("Button", &panelRoot).AddComponent<Ticker>();
    });
    Step(1);
  }
};

TEST_F(PauseTest, AHoldStopsTheGameAndTheGameResumesWhereItStood) {
  game->StartSequence(game->WaitHalfSeconds());
  game->Invoke("Ring", 0.25f);
  Step(10);  // frame 11
  const double clock = world->time.Now();
  const int calls = game->frameCalls;
  auto hold = std::make_unique<PauseHold>(*world);
  Step(120);  // frames 12 to 131 are paused
  EXPECT_TRUE(world->Paused());
  EXPECT_EQ(world->time.Now(), clock);
  EXPECT_EQ(game->frameCalls, calls);
  EXPECT_TRUE(game->waitsEnded.empty());
  EXPECT_TRUE(game->delayedCalls.empty());
  hold.reset();
  Step(40);
  EXPECT_FALSE(world->Paused());
  EXPECT_EQ(game->frameCalls, calls + 40);
  // Due 15 and 30 frames after frame 1, and 10 of those went before the pause.
  EXPECT_EQ(game->delayedCalls, (std::vector<std::uint64_t>{131 + 5}));
  EXPECT_EQ(game->waitsEnded, (std::vector<std::uint64_t>{131 + 20}));
}

TEST_F(PauseTest, WhatRunsWhilePausedKeepsItsCallsAndItsOwnClock) {
  PauseHold hold(*world);
  Step(1);  // the hold was taken outside the UI step: it counts from here
  const int calls = panel->frameCalls;
  panel->StartSequence(panel->WaitHalfSeconds());
  panel->Invoke("Ring", 0.25f);
  Step(60);
  EXPECT_EQ(panel->frameCalls, calls + 60);
  const std::uint64_t start = 2;
  EXPECT_EQ(panel->delayedCalls, (std::vector<std::uint64_t>{start + 15}));
  EXPECT_EQ(panel->waitsEnded, (std::vector<std::uint64_t>{start + 30, start + 60}));
}

TEST_F(PauseTest, EveryHoldMustGoBeforePlayResumes) {
  auto first = std::make_unique<PauseHold>(*world);
  PauseHold second(*world);
  Step(1);
  first.reset();
  Step(1);
  EXPECT_TRUE(world->Paused());
  PauseHold moved = std::move(second);
  EXPECT_FALSE(second.Held());
  Step(1);
  EXPECT_TRUE(world->Paused());
  moved.Release();
  Step(1);
  EXPECT_FALSE(world->Paused());
}

TEST_F(PauseTest, SoundIsSilentWhilePausedAndTheSwitchIsLeftAlone) {
  SilentAudioOutput output;
  world->SetAudio(&output);
  for (const bool switchedOff : {false, true}) {
    SCOPED_TRACE(switchedOff);
    world->SetSoundMuted(switchedOff);
    auto hold = std::make_unique<PauseHold>(*world);
    Step(1);
    EXPECT_TRUE(output.Muted());
    // The switch flipped twice while paused: still silent, and restored after.
    world->SetSoundMuted(!switchedOff);
    EXPECT_TRUE(output.Muted());
    world->SetSoundMuted(switchedOff);
    EXPECT_EQ(world->SoundMuted(), switchedOff);
    hold.reset();
    Step(1);
    EXPECT_EQ(output.Muted(), switchedOff);
  }
  world->SetAudio(nullptr);
}

}  // namespace
}  // namespace nf
