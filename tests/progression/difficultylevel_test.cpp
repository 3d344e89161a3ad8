// The difficulty selector of the start screen: its label, the buttons at the
// ends of the range, and presses through the UI.
#include <gtest/gtest.h>

#include "game_fixture.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"

namespace nf::testing {
namespace {

class DifficultyTest : public GameFixture {
 protected:
  Difficultylevel& Selector() {
    Difficultylevel* selector = world->FindFirst<Difficultylevel>();
    EXPECT_NE(selector, nullptr);
    return *selector;
  }
  void Tap(const UIButton& button) {
    const ScreenRect r = button.GetComponent<UIRect>()->ScreenRectPx();
    PressAt(r.x + r.w / 2, r.y + r.h / 2);
    Step(1);
    Release();
    Step(1);
  }
};

TEST_F(DifficultyTest, TheButtonsAtTheEndsOfTheRangeAreOff) {
  struct Case {
    int level;
    bool minus;
    bool plus;
  };
  const Case cases[] = {{1, false, true}, {3, true, true}, {5, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Difficultylevel::difficultyLvl = c.level;
    Step(1);
    EXPECT_EQ(Selector().minusOne->interactable, c.minus);
    EXPECT_EQ(Selector().plusOne->interactable, c.plus);
    EXPECT_EQ(Selector().displayDifficultyLvl->text, std::to_string(c.level));
  }
}

TEST_F(DifficultyTest, TappingTheButtonsStepsTheLevelWithinItsRange) {
  for (int i = 0; i < 6; ++i) Tap(*Selector().plusOne);
  EXPECT_EQ(Difficultylevel::difficultyLvl, 5) << "the plus button is off at 5";
  Tap(*Selector().minusOne);
  EXPECT_EQ(Difficultylevel::difficultyLvl, 4);
  EXPECT_EQ(Selector().displayDifficultyLvl->text, "4");
}

// Chosen with the buttons as a player does, so that a selector which kept
// the level in the store would bring it back after the restart.
TEST_F(DifficultyTest, AChosenLevelOutlivesAReloadButNotTheApp) {
  for (int i = 0; i < 3; ++i) Tap(*Selector().plusOne);
  ASSERT_EQ(Difficultylevel::difficultyLvl, 4);
  ReloadMain();
  Step(1);
  EXPECT_EQ(Difficultylevel::difficultyLvl, 4);
  EXPECT_EQ(Selector().displayDifficultyLvl->text, "4");
  RestartApp();
  EXPECT_EQ(Difficultylevel::difficultyLvl, 1);
  EXPECT_EQ(Selector().displayDifficultyLvl->text, "1");
}

TEST_F(DifficultyTest, TheSelectorSitsLowOnTheStartScreenAndHidesInPlay) {
  const ScreenRect r = Selector().GetComponent<UIRect>()->ScreenRectPx();
  EXPECT_LT(r.y + r.h, world->screen.height * 0.3f);
  StartPlaying();
  Step(1);
  EXPECT_EQ(world->FindFirst<Difficultylevel>(), nullptr);
}

}  // namespace
}  // namespace nf::testing
