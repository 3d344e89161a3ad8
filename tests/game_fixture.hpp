// The real main scene in a headless world, as the app loads it: a store in a
// temporary folder, an offscreen target, a recording sound output, every game
// static reset between tests.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "field/ball_controller.hpp"
#include "field/item_controller.hpp"
#include "field/player_controller.hpp"
#include "flow/game_manager.hpp"
#include "leaderboard/leaderboard_account.hpp"
#include "platform/headless/offscreen_target.hpp"
#include "platform/headless/recording_audio_output.hpp"
#include "progression/difficultylevel.hpp"
#include "progression/game_prefs.hpp"
#include "progression/items_manager.hpp"
#include "scenes/scene_table.hpp"
#include "services/service_registry.hpp"
#include "services/services_fixture.hpp"
#include "ui/ui_manager.hpp"

namespace nf::testing {

// Every static of the game back to its value at app start.
inline void ResetGameStatics() {
  GameManager::ResetStatics();
  ItemsManager::Instance = nullptr;
  Difficultylevel::difficultyLvl = 1;
  ServiceRegistry::ResetStatics();
  PlayerController::ResetStatics();
  BallController::ResetStatics();
  ItemController::ResetStatics();
  UIManager::ResetStatics();
  LeaderboardAccount::ResetStatics();
}

// Records the states GameStateChanged announces, with the state each handler
// saw when it read GameManager::Instance at that moment.
class StateRecorder {
 public:
  StateRecorder()
      : subscription_(GameManager::GameStateChanged, [this](GameState state) {
          raised.push_back(state);
          seen.push_back(GameManager::Instance ? GameManager::Instance->GameState() : GameState::GameOver);
        }) {}
  std::vector<GameState> raised;
  std::vector<GameState> seen;

 private:
  Subscription<GameState> subscription_;
};

// The app as it starts: the game's store, a drawn-on-request screen, recorded
// sounds, the real scenes. Every game test boots its world through here.
class GameWorldFixture : public ServicesFixture {
 protected:
  std::unique_ptr<OffscreenTarget> target;
  std::unique_ptr<RecordingAudioOutput> audio;

  void SetUp() override {
    ServicesFixture::SetUp();
    ResetGameStatics();
  }

  void TearDown() override {
    ServicesFixture::TearDown();  // the world goes first
    ResetGameStatics();
    GamePrefs::store = nullptr;
    target.reset();
    audio.reset();
  }

  // Loads `scene` as the first scene of an app run (its start-up runs at the next Step).
  void BootWorld(const std::string& scene = FirstSceneName()) {
    GamePrefs::store = prefs.get();
    audio = std::make_unique<RecordingAudioOutput>();
    target = std::make_unique<OffscreenTarget>(*world);
    world->SetAudio(audio.get());
    world->SetFrameTarget(target.get());
    RegisterScenes(*world);
    world->LoadSceneNow(scene);
    // Screenshots of lost games go to the test's folder, not the user's cache.
    if (ServiceRegistry::Instance) ServiceRegistry::Instance->Share().settings.cacheFolder = folder;
  }
};

class GameFixture : public GameWorldFixture {
 protected:
  // Loads the main scene and runs its first frame, so the scene has started
  // (Prepare). Tests that must see start-up itself use ReloadMain().
  void SetUp() override {
    GameWorldFixture::SetUp();
    if (HasFatalFailure()) return;
    BootWorld();
    Step(1);
  }

  GameManager& Game() {
    EXPECT_NE(GameManager::Instance, nullptr) << "no GameManager: the main scene is not loaded";
    return *GameManager::Instance;
  }

  // As the play button does it.
  void StartPlaying() { Game().PlayingGame(); }

  // Loads the main scene again as the restart button does (the load happens
  // at the end of one frame). The new scene's start-up runs at the next Step.
  void ReloadMain() {
    world->LoadScene(FirstSceneName());
    Step(1);
  }

  // Ends the app run and starts a new one on the same data folder; `edit`
  // changes the store while the app is down.
  void RestartApp(const std::function<void(PreferenceStore&)>& edit = {}) {
    world.reset();
    ResetGameStatics();
    world = std::make_unique<World>(7);
    ReopenPrefs();
    if (edit) edit(*prefs);
    BootWorld();
    Step(1);
  }

  // Cues played since the last Clear, by name.
  const std::vector<std::string>& Cues() const { return audio->Played(); }
};

}  // namespace nf::testing
