// The menu screens as a phone shows them: where the scenes are registered,
// and finger-sized buttons that stay on screen and apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui_button.hpp"
#include "scenes/character_scene.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/screen_kit.hpp"
#include "scenes/screens_fixture.hpp"
#include "scenes/upgrade_scene.hpp"
#include "ui/ui_manager.hpp"

namespace nf::testing {
namespace {

// Loads the menu scenes by name and by index, and checks the buttons of the upgrade, character and
// shop screens by their rectangles. Each layout test boots a scene, finds the root of its screen
// and hands it over with the fewest buttons it must hold, so a screen that lost its buttons cannot
// pass. The buttons under that root are then held against the smallest size, the screen's edges
// and one another.
class ScreensLayoutTest : public ScreensFixture {
 protected:
  void SetUp() override {
    ScreensFixture::SetUp();
    // The reference screen itself: one UI pixel is one screen pixel.
    world->screen = {1080, 1920};
  }

  // Every live button under `root`, with its rect on the reference screen.
  struct Placed {
    std::string name;
    ScreenRect rect;
  };
  static std::vector<Placed> Buttons(const SceneObject& root) {
    std::vector<UIButton*> buttons;
    root.GetComponentsInChildren(buttons);
    std::vector<Placed> placed;
    for (UIButton* b : buttons) placed.push_back({b->Object().Name(), b->GetComponent<UIRect>()->ScreenRectPx()});
    return placed;
  }
  // Buttons may share an edge, since the comparisons are strict.
  static bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  }

  void ExpectFingerSized(const SceneObject& root, std::size_t atLeast) {
    const std::vector<Placed> buttons = Buttons(root);
    EXPECT_GE(buttons.size(), atLeast);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const Placed& b = buttons[i];
      SCOPED_TRACE(b.name);
      EXPECT_GE(b.rect.h, kit::kMinButtonHeight);
      EXPECT_GE(b.rect.w, kit::kMinButtonHeight);
      EXPECT_GE(b.rect.x, 0);
      EXPECT_GE(b.rect.y, 0);
      EXPECT_LE(b.rect.x + b.rect.w, 1080);
      EXPECT_LE(b.rect.y + b.rect.h, 1920);
      // Starting at i + 1 compares each pair once and no button with itself: three buttons give
      // 0-1, 0-2 and 1-2.
      for (std::size_t j = i + 1; j < buttons.size(); ++j) {
        EXPECT_FALSE(Overlap(b.rect, buttons[j].rect)) << "overlaps " << buttons[j].name;
      }
    }
  }
};

TEST_F(ScreensLayoutTest, TheMainSceneIsBuildIndexZeroAndTheMenuScenesLoadByName) {
  // Starts away from the main scene, so that loading index 0 has to change the active scene.
  Boot(kUpgradeSceneName);
  world->LoadScene(0);
  // One frame is enough: the load happens at its end, and only the scene's name is read.
  Step(1);
  EXPECT_EQ(world->ActiveSceneName(), kMainSceneName);
  for (const char* name : {kUpgradeSceneName, kCharacterSceneName}) {
    GoTo(name);
    EXPECT_EQ(world->ActiveSceneName(), name);
  }
}

TEST_F(ScreensLayoutTest, UpgradeButtonsAreFingerSizedOnScreenAndApart) {
  Boot(kUpgradeSceneName);
  ExpectFingerSized(*world->ActiveScene().Find("UpgradeScreen"), 3);
}

TEST_F(ScreensLayoutTest, CharacterCardsAndBackAreFingerSizedOnScreenAndApart) {
  Boot(kCharacterSceneName);
  const std::size_t cards = ServiceRegistry::Instance->Characters().Skins().size();
  // One button for each ship's card, and one for BACK.
  ExpectFingerSized(*world->ActiveScene().Find("CharacterScreen"), 1 + cards);
}

TEST_F(ScreensLayoutTest, ShopButtonsAreFingerSizedOnScreenAndApart) {
  Boot(kMainSceneName);
  SceneObject& panel = *UIManager::Instance->iteamShop;
  // Opens the panel directly instead of tapping its button, then runs a frame before measuring.
  panel.SetActive(true);
  Step(1);
  ExpectFingerSized(panel, 4);
}

}  // namespace
}  // namespace nf::testing
