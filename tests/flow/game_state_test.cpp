// The game state and its event through the real main scene: the change rule,
// start-up with and without a pending restart, and the flow operations.
#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

#include "game_fixture.hpp"

namespace nf::testing {
namespace {

using StateTest = GameFixture;

// Checks the controller's state changes through what its event reports. A StateRecorder notes both
// the state passed to it and the one the controller then holds, so tests create it just before the
// change they care about. ReloadMain only loads the scene; the Step after it runs start-up, which
// enters Prepare and, with isRestart set, goes on to Playing in the same frame.
TEST_F(StateTest, WritingTheCurrentStateRaisesNothingAndANewOneRaisesOnceAfterStoring) {
  ASSERT_EQ(Game().GameState(), GameState::Prepare);
  StateRecorder recorder;
  Game().SetGameState(GameState::Prepare);
  EXPECT_TRUE(recorder.raised.empty());

  Game().SetGameState(GameState::Coin);
  Game().SetGameState(GameState::Coin);
  Game().SetGameState(GameState::Bomb);
  EXPECT_EQ(recorder.raised, (std::vector<GameState>{GameState::Coin, GameState::Bomb}));
  // Each handler already read the new state while the event ran.
  EXPECT_EQ(recorder.seen, recorder.raised);
}

TEST_F(StateTest, HandlersRunInTheOrderTheyWereAdded) {
  std::vector<int> order;
  Subscription<GameState> first(GameManager::GameStateChanged, [&](GameState) { order.push_back(1); });
  Subscription<GameState> second(GameManager::GameStateChanged, [&](GameState) { order.push_back(2); });
  Game().CoinGameState();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(StateTest, StartUpWithoutRestartEndsInPrepareWithOneEvent) {
  StateRecorder recorder;
  ReloadMain();
  EXPECT_TRUE(recorder.raised.empty()) << "start-up runs on the scene's first frame, not at the load";
  Step(1);
  EXPECT_EQ(recorder.raised, std::vector<GameState>{GameState::Prepare});
  EXPECT_EQ(Game().GameState(), GameState::Prepare);
  Step(30);
  EXPECT_EQ(recorder.raised.size(), 1u);
}

TEST_F(StateTest, StartUpWithRestartPendingGoesOnToPlaying) {
  GameManager::isRestart = true;
  // Made before the reload, as the event belongs to the class and not to one controller; it also
  // hears the new scene's GameManager.
  StateRecorder recorder;
  ReloadMain();
  Step(1);
  EXPECT_EQ(recorder.raised, (std::vector<GameState>{GameState::Prepare, GameState::Playing}));
  EXPECT_EQ(Game().GameState(), GameState::Playing);
  EXPECT_TRUE(GameManager::isRestart) << "only a game over clears the restart flag";
}

TEST_F(StateTest, PrepareResetsTheScoreAndTheFallingSpeed) {
  EXPECT_EQ(Game().currentBallFallingSpeed, Game().originalBallFallingSpeed);
  EXPECT_FALSE(Game().IsRevive());
  // Leaves 7 points in the old scene, so the 0 read after the reload shows a reset while the best
  // score of 7 stays.
  ServiceRegistry::Instance->Score().Add(7);
  ReloadMain();
  Step(1);
  EXPECT_EQ(ServiceRegistry::Instance->Score().Score(), 0);
  EXPECT_EQ(ServiceRegistry::Instance->Score().BestScore(), 7);
}

TEST_F(StateTest, ReviveAndGameOverPlayTheSameCueAndOnlyGameOverClearsRestart) {
  GameManager::isRestart = true;
  StartPlaying();
  // Drops the cues of starting play, so the count below covers the revive alone.
  audio->Clear();
  Game().Revive();
  EXPECT_EQ(Game().GameState(), GameState::Revive);
  EXPECT_TRUE(GameManager::isRestart);
  // Beside the revive offer's first countdown tick.
  EXPECT_EQ(std::count(Cues().begin(), Cues().end(), "GameOver"), 1);

  audio->Clear();
  Game().GameOver();
  EXPECT_EQ(Game().GameState(), GameState::GameOver);
  EXPECT_FALSE(GameManager::isRestart);
  EXPECT_EQ(Cues(), std::vector<std::string>{"GameOver"});
}

TEST_F(StateTest, ContinuingKeepsTheFallingSpeedAndMarksTheGameRevived) {
  StartPlaying();
  // Differs from the starting speed, so a reset on continuing would show.
  Game().currentBallFallingSpeed = 6.5f;
  Game().Revive();
  // Recorded from here on, so the change to Revive is not in the list and Playing must be the only
  // event.
  StateRecorder recorder;
  Game().SetContinueGame();
  EXPECT_TRUE(Game().IsRevive());
  EXPECT_EQ(recorder.raised, std::vector<GameState>{GameState::Playing});
  EXPECT_EQ(Game().currentBallFallingSpeed, 6.5f);
  Step(10);
  EXPECT_TRUE(Game().IsRevive()) << "a second loss in the same game must go straight to game over";
}

TEST_F(StateTest, ARewardStateStaysUntilTheNextChange) {
  struct Case {
    // A member function pointer lets one loop enter the four reward states, called on the
    // controller with .* below.
    void (GameManager::*enter)();
    GameState state;
  };
  const Case cases[] = {
      {&GameManager::CoinGameState, GameState::Coin},
      {&GameManager::LaserGameState, GameState::Laser},
      {&GameManager::BombGameState, GameState::Bomb},
      {&GameManager::MissileGameState, GameState::Missile},
  };
  for (const Case& c : cases) {
    (Game().*c.enter)();
    Step(5);
    EXPECT_EQ(Game().GameState(), c.state);
  }
  StartPlaying();
  EXPECT_EQ(Game().GameState(), GameState::Playing);
}

TEST_F(StateTest, ANewControllerDestroysTheOlderOneAndTakesInstance) {
  // Kept as a pointer because Instance moves to the second controller; the older one is marked
  // destroyed but can still be asked within this frame.
  GameManager* old = &Game();
  SceneObject& object = world->ActiveScene().CreateObject("Second");
  GameManager& second = object.AddComponent<GameManager>();
  // Checked before the next frame: the bare controller has no scene set-up to start with.
  EXPECT_EQ(GameManager::Instance, &second);
  EXPECT_TRUE(old->Destroyed());
  // Removing the current controller leaves Instance null; it does not fall back to the older one.
  object.DestroyNow();
  EXPECT_EQ(GameManager::Instance, nullptr);
}

}  // namespace
}  // namespace nf::testing
