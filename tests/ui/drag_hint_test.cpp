// The first game's drag lesson on the real main scene: when it shows, what
// makes it go for good, and what does not.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "field/ship_fixture.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "scenes/main_ui.hpp"
#include "ui/drag_hint.hpp"

namespace nf::testing {
namespace {

// The helpers are public because a test below takes their addresses as &DragHintTest::..., which
// C++ does not allow for protected members, even from the derived test classes.
class DragHintTest : public ShipFixture {
 public:
  // Searched anew at each call, as a reload builds a new scene. Two hints count as none.
  DragHint* Hint() {
    const std::vector<DragHint*> hints = world->FindAll<DragHint>();
    return hints.size() == 1 ? hints.front() : nullptr;
  }
  bool Shown() {
    const DragHint* hint = Hint();
    // Without this check a missing hint would read as hidden, and every EXPECT_FALSE(Shown())
    // would pass for the wrong reason.
    EXPECT_NE(hint, nullptr) << "the main scene has one drag hint";
    return hint && hint->Showing();
  }
  // Reads the stored preference rather than the hint, so it tells what a later run will find.
  bool Learned() { return prefs->GetInt(DragHint::kDonePPK) == 1; }

  // A press on the field, held and moved, then lifted.
  void DragOnField() {
    PressWorld({1, 1});
    // Each position gets its own frame; without it the game would see only the last one and no
    // movement.
    Step(1);
    PressWorld({2, 1.5f});
    Step(1);
    Lift();
  }
  void TapOnField() {
    PressWorld({1, 1});
    Step(1);
    Lift();
  }
  Vec2 MissileButtonCentre() {
    const ScreenRect r = world->Ui().FindByName(ui_names::kMissile)->GetComponent<UIRect>()->ScreenRectPx();
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  void TapMissileButton() {
    const Vec2 at = MissileButtonCentre();
    PressAt(at.x, at.y);
    Step(1);
    Lift();
  }
  // Pressed on the button, then moved off it as a drag of the ship would be.
  void PressButtonAndMove() {
    const Vec2 at = MissileButtonCentre();
    PressAt(at.x, at.y);
    Step(1);
    // Pixel offsets from the button's centre, not from the previous point, applied to both axes.
    for (float dx : {40.0f, 120.0f, 240.0f}) {
      PressAt(at.x + dx, at.y + dx);
      Step(1);
    }
    Lift();
  }
  void Lift() {
    Release();
    // The release needs a frame of its own, or the next press would look like the same one going
    // on.
    Step(1);
  }
  // As the restart button does it: the new scene starts playing at once.
  void RestartGame() {
    // Set before the reload, because the new scene reads it when it starts.
    GameManager::isRestart = true;
    ReloadMain();
    Step(1);
  }
};

TEST_F(DragHintTest, ShowsInTheFirstGameAndGoesForGoodAtTheFirstDrag) {
  EXPECT_FALSE(Shown()) << "nothing to drag before PLAY";
  StartPlaying();
  Step(1);
  ASSERT_TRUE(Shown());
  // The finger slides along the arrow.
  const SceneObject& finger = *Hint()->finger;
  const float before = finger.transform.Position().x;
  Step(20);
  // Compared by distance, so either direction along the arrow will do.
  EXPECT_GT(std::abs(finger.transform.Position().x - before), 0.1f);

  DragOnField();
  EXPECT_FALSE(Shown());
  EXPECT_TRUE(Learned());
  Step(30);
  EXPECT_FALSE(Shown()) << "the rest of the game goes on without it";
}

TEST_F(DragHintTest, ShowsOnlyWhileAGameIsPlayed) {
  StartPlaying();
  Step(1);
  ASSERT_TRUE(Shown());
  for (GameState away : {GameState::Revive, GameState::GameOver, GameState::Coin}) {
    // The state is set directly, with no press on the field, so hiding here must not count as the
    // lesson learned.
    Game().SetGameState(away);
    Step(1);
    EXPECT_FALSE(Shown()) << static_cast<int>(away);
    Game().SetGameState(GameState::Playing);
    Step(1);
    EXPECT_TRUE(Shown()) << "back in play after " << static_cast<int>(away);
  }
}

TEST_F(DragHintTest, APressThatIsNotADragOfTheShipLeavesItShowing) {
  const struct {
    const char* name;
    void (DragHintTest::*act)();
  } cases[] = {
      {"a tap on the field", &DragHintTest::TapOnField},
      {"a tap on a weapon button", &DragHintTest::TapMissileButton},
      {"a press on a weapon button that moves", &DragHintTest::PressButtonAndMove},
  };
  // One game serves all the cases, so the hint has to outlast the three presses in a row.
  StartPlaying();
  Step(1);
  ASSERT_TRUE(Shown());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    (this->*c.act)();
    Step(1);
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(Learned());
  }
}

TEST_F(DragHintTest, StaysAwayAfterARestartAndAnAppRestartOnceDragged) {
  StartPlaying();
  Step(1);
  DragOnField();
  RestartGame();
  // Outside play the hint is hidden anyway, and its absence would prove nothing.
  ASSERT_EQ(Game().GameState(), GameState::Playing);
  EXPECT_FALSE(Shown());

  RestartApp();
  // An app restart opens on the menu, unlike RestartGame, so play has to be started again.
  StartPlaying();
  Step(1);
  EXPECT_FALSE(Shown());
}

TEST_F(DragHintTest, ComesBackInTheNextGameUntilThePlayerHasDragged) {
  StartPlaying();
  Step(1);
  ASSERT_TRUE(Shown());
  RestartGame();
  EXPECT_TRUE(Shown()) << "a game without a drag has not taught it yet";

  RestartApp();
  StartPlaying();
  Step(1);
  EXPECT_TRUE(Shown());
  DragOnField();
  EXPECT_FALSE(Shown());
}

}  // namespace
}  // namespace nf::testing
