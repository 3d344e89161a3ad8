// Pausing the real main scene as a player does: leaving the window, P, Escape
// and the HUD's pause button stop the game until the player resumes; the
// panel's sound switch and QUIT; a rewarded video card pauses the game too.
#include <vector>

#include "ads/house_ad_network.hpp"
#include "app/autoplay.hpp"
#include "field/ball_controller.hpp"
#include "field/player_controller.hpp"
#include "platform/ui_image.hpp"
#include "scenes/main_ui.hpp"
#include "scenes/main_ui_pause.hpp"
#include "services/sound_player.hpp"
#include "ui_fixture.hpp"

namespace nf {
namespace {

namespace names = main_ui::pause_names;

// What a player sees of a game, and the game's own clock.
struct Snapshot {
  int score = 0;
  std::vector<Vec3> balls;
  Vec3 ship;
  double clock = 0;
  bool operator==(const Snapshot&) const = default;
};

class Pausing : public testing::UiFixture {
 protected:
  Snapshot Take() {
    Snapshot s{ServiceRegistry::Instance->Score().Score(), {}, PlayerController::Instance->Object().transform.Position(),
               world->time.Now()};
    for (BallController* ball : world->FindAll<BallController>()) s.balls.push_back(ball->Object().transform.Position());
    return s;
  }

  // A press that lasts one frame (a key, or the window losing focus).
  void Press(bool InputSample::*key) {
    input.*key = true;
    Step(1);
    input.*key = false;
  }

  bool Shown(const char* name) {
    SceneObject* element = world->Ui().FindByName(name);
    return element && element->ActiveInHierarchy();
  }

  // A real game well under way: balls on the field and points scored.
  void PlayAWhile() {
    StartPlaying();
    Step(300);
    ASSERT_GT(ServiceRegistry::Instance->Score().Score(), 0);
    ASSERT_FALSE(Take().balls.empty());
  }

  // A ball below the game-over line, as the revive tests place one.
  void LoseABall() {
    BallController& ball = *Game().GetBallControl();
    ball.Object().transform.SetPosition({0, PlayerController::Instance->limitBottom - 3, 0});
    ball.number = 3;
    ball.Object().SetActive(true);
    ball.MoveBall();
    Step(2);
  }

  static constexpr int kFourSeconds = 240;
};

TEST_F(Pausing, EachWayOfStoppingPlayHoldsTheGameStillForFourSeconds) {
  struct Case {
    const char* name;
    bool InputSample::*press;  // none: the HUD's pause button is tapped
  };
  const Case cases[] = {
      {"focus lost", &InputSample::focusLost},
      {"P", &InputSample::pause},
      {"Escape", &InputSample::back},
      {"pause button", nullptr},
  };
  PlayAWhile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Shown(names::kPause)) << "the pause button shows in play";
    if (c.press) {
      Press(c.press);
      Step(1);  // a key counts from the frame after it
    } else {
      Tap(names::kPause);
    }
    const Snapshot paused = Take();
    EXPECT_TRUE(Shown(names::kPanel));
    Step(kFourSeconds);
    EXPECT_TRUE(world->Paused());
    EXPECT_EQ(Take(), paused);
    EXPECT_TRUE(Shown(names::kPanel)) << "the panel waits for the player";

    Tap(names::kResume);
    EXPECT_FALSE(Shown(names::kPanel));
    Step(30);
    EXPECT_NE(Take().balls, paused.balls) << "the balls fall again";
  }
}

// The same game twice from the same seed, once paused for four seconds on
// the way: afterwards both stand exactly alike.
TEST_F(Pausing, ResumedPlayGoesOnExactlyAsIfItHadNeverStopped) {
  constexpr int kBefore = 200, kAfter = 400;
  StartPlaying();
  Step(kBefore);
  Press(&InputSample::pause);  // a whole frame of play, then the pause
  Step(kFourSeconds);
  Press(&InputSample::pause);  // a paused frame: play goes on from the next
  ASSERT_FALSE(Shown(names::kPanel));
  Step(kAfter);
  Snapshot paused = Take();

  RestartApp();
  StartPlaying();
  Step(kBefore + 1 + kAfter);
  Snapshot straight = Take();
  ASSERT_GT(straight.score, 0);
  EXPECT_EQ(paused, straight);
}

// A drag held through a pause picks up from where the finger is: the ship
// does not jump by the whole way the finger moved while the game stood still.
TEST_F(Pausing, ADragHeldThroughAPauseDoesNotJumpTheShip) {
  PlayAWhile();
  const Vec2 centre{static_cast<float>(world->screen.width) * 0.5f, static_cast<float>(world->screen.height) * 0.3f};
  PressAt(centre.x, centre.y);
  Step(2);
  Press(&InputSample::pause);
  ASSERT_TRUE(Shown(names::kPanel));
  PressAt(centre.x + 150, centre.y);  // the finger wanders while paused
  Step(30);
  const Vec3 before = PlayerController::Instance->Object().transform.Position();
  Press(&InputSample::pause);  // resumes from the next frame
  Step(1);
  EXPECT_FLOAT_EQ(PlayerController::Instance->Object().transform.Position().x, before.x);
  PressAt(centre.x + 160, centre.y);
  Step(1);
  EXPECT_GT(PlayerController::Instance->Object().transform.Position().x, before.x) << "the drag goes on";
  Release();
}

TEST_F(Pausing, TheReviveCountdownStandsStillWhilePaused) {
  SetAdFill(1);
  StartPlaying();
  Step(30);
  LoseABall();
  ASSERT_EQ(Game().GameState(), GameState::Revive);
  Step(60);
  const float cover = Ui().reviveCoverImg->FillAmount();
  ASSERT_LT(cover, 1.0f) << "the countdown is running";

  Press(&InputSample::focusLost);
  const float atPause = Ui().reviveCoverImg->FillAmount();
  Step(60 * 20);
  EXPECT_EQ(Game().GameState(), GameState::Revive);
  EXPECT_EQ(Ui().reviveCoverImg->FillAmount(), atPause);

  Press(&InputSample::back);  // Escape resumes
  EXPECT_FALSE(Shown(names::kPanel));
  Step(30);
  EXPECT_LT(Ui().reviveCoverImg->FillAmount(), atPause);
  EXPECT_EQ(Game().GameState(), GameState::Revive);
}

TEST_F(Pausing, OnTheStartScreenNothingPausesAndEscapeLeavesTheApp) {
  Press(&InputSample::focusLost);
  Press(&InputSample::pause);
  EXPECT_FALSE(world->PauseHeld());
  EXPECT_FALSE(Shown(names::kPanel));
  input.back = true;
  Step(1);
  EXPECT_TRUE(world->input.BackLeavesApp());
  input.back = false;

  // In play the first Escape opens the panel and the second closes it; the
  // app stays.
  StartPlaying();
  Step(10);
  for (const bool open : {true, false}) {
    input.back = true;
    Step(1);
    input.back = false;
    EXPECT_FALSE(world->input.BackLeavesApp());
    EXPECT_EQ(Shown(names::kPanel), open);
  }
}

TEST_F(Pausing, QuitGoesBackToTheStartScreenWithCoinsAndBestKept) {
  PlayAWhile();
  ServiceRegistry::Instance->Coins().Add(25);
  const int coins = Balance();
  Press(&InputSample::pause);
  Step(15);  // the card slides in
  // Read once the game stands still: the frame of the press still plays.
  const int best = ServiceRegistry::Instance->Score().BestScore();
  Tap(names::kQuit);
  Step(1);  // the new scene starts
  EXPECT_FALSE(world->PauseHeld());
  EXPECT_EQ(Game().GameState(), GameState::Prepare);
  EXPECT_TRUE(Shown(ui_names::kPlay)) << "the start screen, not a restarted game";
  EXPECT_EQ(Balance(), coins);
  EXPECT_EQ(ServiceRegistry::Instance->Score().BestScore(), best);

  // The start screen's Escape now leaves the app.
  input.back = true;
  Step(1);
  EXPECT_TRUE(world->input.BackLeavesApp());
}

TEST_F(Pausing, SoundIsSilentWhilePausedAndThePanelSwitchIsTheStoredOne) {
  SoundPlayer& sound = ServiceRegistry::Instance->Sound();
  ASSERT_FALSE(sound.Muted());
  PlayAWhile();
  Press(&InputSample::pause);
  audio->Clear();
  Step(60);
  EXPECT_TRUE(audio->Muted());
  EXPECT_TRUE(Cues().empty()) << "nothing is heard while paused";
  EXPECT_FALSE(sound.Muted()) << "pausing leaves the stored switch alone";
  EXPECT_EQ(prefs->GetInt(SoundPlayer::kMutedKey), 0);

  Tap(names::kSoundOn);
  EXPECT_TRUE(sound.Muted());
  EXPECT_EQ(prefs->GetInt(SoundPlayer::kMutedKey), 1);
  EXPECT_TRUE(Shown(names::kSoundOff));
  Tap(names::kSoundOff);
  EXPECT_FALSE(sound.Muted());
  EXPECT_TRUE(audio->Muted()) << "still paused";

  Tap(names::kResume);
  EXPECT_FALSE(audio->Muted());
  Step(120);
  EXPECT_FALSE(Cues().empty()) << "the game is heard again";
}

TEST_F(Pausing, TheBuiltInPlayerResumesAGamePausedUnderIt) {
  PlayAWhile();
  Press(&InputSample::focusLost);
  ASSERT_TRUE(Shown(names::kPanel));
  Autoplay bot(*world);
  for (int i = 0; i < 10; ++i) {
    bot.Drive(input);
    Step(1);
  }
  EXPECT_FALSE(Shown(names::kPanel));
  EXPECT_FALSE(world->PauseHeld());
}

TEST_F(Pausing, AVideoCardOverAGameHoldsItStillWhileTheCardRunsOn) {
  SetAdFill(1);
  PlayAWhile();
  ServiceRegistry::Instance->Ads().NetworkA().PlayRewardedVideo(0);
  Step(1);
  ASSERT_TRUE(Shown("RewardedVideoAd"));
  Step(1);  // shown in a sequence step: the pause counts from the next frame
  const Snapshot under = Take();
  const UIImage& progress = *world->Ui().FindByName("AdProgressBar")->GetComponent<UIImage>();
  const float watched = progress.FillAmount();
  Step(120);
  EXPECT_EQ(Take(), under);
  EXPECT_GT(progress.FillAmount(), watched) << "the video plays on";
  Press(&InputSample::pause);
  EXPECT_FALSE(Shown(names::kPanel)) << "no pause panel under an ad: the card holds its own pause";
  input.back = true;
  Step(1);
  input.back = false;
  EXPECT_FALSE(world->input.BackLeavesApp()) << "Escape does not end the app under an ad";
  EXPECT_TRUE(Shown("RewardedVideoAd"));

  Tap("AdCloseButton");
  EXPECT_FALSE(Shown("RewardedVideoAd"));
  EXPECT_FALSE(world->Paused());
  Step(30);
  EXPECT_NE(Take().balls, under.balls);

  // The player leaves during the next video: once it is closed, the game
  // waits on the pause panel rather than playing on unwatched.
  ServiceRegistry::Instance->Ads().NetworkA().PlayRewardedVideo(0);
  Step(2);
  Press(&InputSample::focusLost);
  Tap("AdCloseButton");
  Step(1);
  EXPECT_TRUE(Shown(names::kPanel));
}

TEST_F(Pausing, AfterTheReviveVideoThePausedGameContinues) {
  SetAdFill(1);
  StartPlaying();
  Step(30);
  LoseABall();
  ASSERT_EQ(Game().GameState(), GameState::Revive);
  Tap(ui_names::kRevive);
  Step(2);  // the video's short delay
  ASSERT_TRUE(Shown("RewardedVideoAd"));
  Step(1);
  const double clock = world->time.Now();
  Step(60 * 4);
  EXPECT_EQ(world->time.Now(), clock) << "the game's clock stands still under the card";
  EXPECT_TRUE(Shown("RewardedVideoAd"));
  Step(60);  // the video plays to its end by its own clock
  EXPECT_FALSE(Shown("RewardedVideoAd"));
  Step(1);
  EXPECT_FALSE(world->Paused());
  EXPECT_EQ(Game().GameState(), GameState::Playing);
  EXPECT_GT(world->time.Now(), clock);
}

}  // namespace
}  // namespace nf
