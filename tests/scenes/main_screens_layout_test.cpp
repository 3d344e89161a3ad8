// Every screen of the game as a phone shows it at the reference size: buttons
// finger-sized and on screen, nothing cut at an edge, the game-over column
// closed up, BACK clear of the banner, open cards covering no stray labels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/ad_manager.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_raw_image.hpp"
#include "platform/ui_text.hpp"
#include "scenes/character_scene.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/main_ui.hpp"
#include "scenes/screen_kit.hpp"
#include "scenes/screens_fixture.hpp"
#include "scenes/upgrade_scene.hpp"
#include "ui/ui_manager.hpp"

namespace nf::testing {
namespace {

// Puts the running game into each of its screens and measures the pixel rectangles of what is
// shown there. The fixture fixes the screen size before a scene boots, helpers bring up the banner
// or a lost game through the live singletons, and the rectangle tests then judge the result. A
// scene must therefore be booted before a helper is called. Rectangles have their origin at the
// bottom left with y growing upwards, so an element's top is y + h.
constexpr float kWidth = 1080, kHeight = 1920;
// Layout sums in floats land a hair off whole pixels.
constexpr float kSlack = 0.5f;

// Strict comparisons let neighbours share an edge: a rect from x 0 to 100 and one starting at x
// 100 do not overlap.
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
// Each side may stick out by kSlack: an x of -0.4 still counts as inside a rect starting at 0,
// while -0.6 does not.
bool Inside(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.w <= outer.x + outer.w + kSlack && inner.y + inner.h <= outer.y + outer.h + kSlack;
}
const ScreenRect kScreen{0, 0, kWidth, kHeight};

class MainScreensLayoutTest : public ScreensFixture {
 protected:
  // The base set-up goes first because the world is used right after it. No scene is loaded yet,
  // so every test lays out its screens at this size.
  void SetUp() override {
    ScreensFixture::SetUp();
    world->screen = {static_cast<int>(kWidth), static_cast<int>(kHeight)};
  }

  UIManager& Screens() { return *UIManager::Instance; }
  // Goes through Ui, which throws when no such element is found, so a missing name ends the test
  // instead of yielding an empty rect.
  ScreenRect RectOf(std::string_view name) { return Ui(name).GetComponent<UIRect>()->ScreenRectPx(); }
  ScreenRect RectOf(const SceneObject& object) { return object.GetComponent<UIRect>()->ScreenRectPx(); }

  void ShowBanner() {
    ServiceRegistry::Instance->Ads().SetAdFill(1, 1);
    // Stops at the first frame that has the banner. The limit of 1200 frames is 20 seconds at 60
    // frames a second, and keeps a banner that never comes from hanging the test.
    for (int i = 0; i < 1200 && !world->Ui().FindByName("AdBanner"); ++i) Step(1);
    ASSERT_NE(world->Ui().FindByName("AdBanner"), nullptr) << "the banner never came up";
  }

  // Ends a game straight after starting it, with no play in between. The ad fill is set before the
  // game ends, as it decides whether the free coins button is offered; the frames after that let
  // the game-over screen settle before it is measured.
  void LoseAGame(bool videoReady) {
    ServiceRegistry::Instance->Ads().SetAdFill(videoReady ? 1.0f : 0.0f, 1);
    GameManager::Instance->PlayingGame();
    GameManager::Instance->GameOver();
    Step(32);
  }

  // What a player sees on this screen: every shown button big enough and on
  // screen, every shown picture and label whole.
  void ExpectWholeAndFingerSized() {
    for (UIButton* button : world->FindAll<UIButton>()) {
      const ScreenRect r = RectOf(button->Object());
      SCOPED_TRACE(button->Object().Name());
      // A button's rect includes the strip of shadow under its face, so the strip is taken off
      // before the height is compared.
      EXPECT_GE(r.h - kit::kFaceShadow, kit::kMinButtonHeight - kSlack) << "the face a finger aims at is too small";
      EXPECT_TRUE(Inside(r, kScreen)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
    }
    auto whole = [&](const Component* shown) {
      const ScreenRect r = RectOf(shown->Object());
      EXPECT_TRUE(Inside(r, kScreen)) << shown->Object().Name() << " cut at an edge: " << r.x << "," << r.y << " "
                                      << r.w << "x" << r.h;
    };
    for (const UIImage* image : world->FindAll<UIImage>()) whole(image);
    for (const UIRawImage* image : world->FindAll<UIRawImage>()) whole(image);
    for (const UIText* label : world->FindAll<UIText>()) {
      // An empty label draws nothing, so it does not matter where its rect lies.
      if (!label->text.empty()) whole(label);
    }
  }
};

// A screen to check and the steps that lead to it from a freshly loaded main scene.
struct Screen {
  const char* name;
  std::function<void()> reach;
};

TEST_F(MainScreensLayoutTest, EveryScreenHasFingerSizedButtonsAndNothingCutAtAnEdge) {
  const Screen screens[] = {
      // First: once a video has loaded it stays ready.
      {"game over without a video", [this] { LoseAGame(false); }},
      {"start", [this] { ShowBanner(); }},
      {"settings",
       [this] {
         Tap(ui_names::kSettings);
         Step(40);
       }},
      {"shop", [this] { Tap(ui_names::kShop); }},
      {"leaderboard",
       [this] {
         Tap(ui_names::kLeaderboard);
         Step(20);
       }},
      {"play",
       [this] {
         Tap(ui_names::kPlay);
         Step(120);
       }},
      {"revive",
       [] {
         // Nothing steps a frame here, so the revive screen is measured as soon as it is asked
         // for.
         GameManager::Instance->PlayingGame();
         GameManager::Instance->Revive();
       }},
      {"game over with a video", [this] { LoseAGame(true); }},
      {"upgrade", [this] { GoTo(kUpgradeSceneName); }},
  };
  Boot(kMainSceneName);
  for (const Screen& screen : screens) {
    SCOPED_TRACE(screen.name);
    // Loading the main scene anew closes whatever the screen before left open. The services
    // outlive the load, which is why the order of the table still matters.
    GoTo(kMainSceneName);
    screen.reach();
    ExpectWholeAndFingerSized();
  }
}

TEST_F(MainScreensLayoutTest, EveryShipCardWithItsCheckBadgeStaysOnScreen) {
  Boot(kCharacterSceneName);
  const std::size_t skins = ServiceRegistry::Instance->Characters().Skins().size();
  ASSERT_GE(skins, 4u);
  for (std::size_t i = 0; i < skins; ++i) {
    SCOPED_TRACE(i);
    // The check runs again after every tap, so the badge is measured on each card in turn and not
    // just on the one chosen at boot.
    Tap("SkinCard" + std::to_string(i));
    ExpectWholeAndFingerSized();
  }
}

TEST_F(MainScreensLayoutTest, TheGameOverColumnClosesUpWhenTheFreeCoinsButtonHides) {
  auto bottomOf = [this](const char* name) { return RectOf(name).y; };
  auto topOf = [this](const char* name) { return RectOf(name).y + RectOf(name).h; };
  Boot(kMainSceneName);
  // The case without a video has to come first: once one is ready, the button would no longer
  // hide.
  LoseAGame(false);
  ASSERT_FALSE(Screens().watchAdForCoinsBtn->ActiveInHierarchy());
  // With free coins hidden, share is the next button below the daily reward. Had it stayed in
  // place, a button 150 high with gaps of 30 would leave 30 + 150 + 30 = 210 here instead of 30.
  const float gapWithoutCoins = bottomOf(ui_names::kDailyReward) - topOf(ui_names::kShare);
  const float shareTopWithoutCoins = topOf(ui_names::kShare);

  // The gap under the daily reward when all three show is the one to keep.
  GoTo(kMainSceneName);
  LoseAGame(true);
  ASSERT_TRUE(Screens().watchAdForCoinsBtn->ActiveInHierarchy());
  const float gap = bottomOf(ui_names::kDailyReward) - topOf(ui_names::kWatchAdForCoins);
  EXPECT_NEAR(gapWithoutCoins, gap, kSlack) << "a hole where free coins was";
  // Closing the gap means that share moves up, so its top is higher without the free coins button
  // than with it.
  EXPECT_GT(shareTopWithoutCoins, topOf(ui_names::kShare));
}

TEST_F(MainScreensLayoutTest, BackStaysClearOfTheBannerOnTheMenuScenes) {
  Boot(kMainSceneName);
  ShowBanner();
  for (const char* scene : {kUpgradeSceneName, kCharacterSceneName}) {
    SCOPED_TRACE(scene);
    GoTo(scene);
    const ScreenRect back = RectOf("BackButton");
    // The banner came up on the main scene and has to be there still after the change of scene, or
    // this lookup throws.
    const ScreenRect banner = RectOf("AdBanner");
    EXPECT_FALSE(Overlap(back, banner));
    // BACK sits above the banner: if the banner's top is at 150, BACK may start at 170 or higher.
    EXPECT_GE(back.y - (banner.y + banner.h), 20) << "BACK touches the banner";
  }
}

TEST_F(MainScreensLayoutTest, OpenCardsCoverTheVideoRowWhollyAndCutNoMenuLabel) {
  struct Panel {
    const char* button;
    const char* card;
    // Frames to wait after the tap before measuring; 0 measures right after the two frames of the
    // tap itself.
    int settle;
  };
  const Panel panels[] = {
      {ui_names::kSettings, "SettingsCard", 40},
      {ui_names::kShop, "ShopCard", 0},
      {ui_names::kLeaderboard, "LeaderboardCard", 20},
  };
  Boot(kMainSceneName);
  for (const Panel& panel : panels) {
    SCOPED_TRACE(panel.card);
    GoTo(kMainSceneName);
    Tap(panel.button);
    Step(panel.settle);
    const ScreenRect card = RectOf(panel.card);
    std::vector<UIImage*> videoRow;
    Ui("FreeWeapons").GetComponentsInChildren(videoRow);
    // Without this check an empty row would pass the loop below with nothing compared.
    ASSERT_FALSE(videoRow.empty());
    for (const UIImage* part : videoRow) {
      EXPECT_TRUE(Inside(RectOf(part->Object()), card)) << part->Object().Name() << " shows around the card";
    }
    // The services bar, where it still shows: wholly under the card or wholly clear of it.
    std::vector<UIText*> labels;
    // The bar may be hidden on this screen; the list then stays empty and there is nothing to
    // check.
    if (SceneObject* bar = world->Ui().FindByName("ServicesUI")) bar->GetComponentsInChildren(labels);
    for (const UIText* label : labels) {
      const ScreenRect r = RectOf(label->Object());
      // Fails only for a label partly under the card: with a card from x 100 to 980, a label from
      // 60 to 200 overlaps it without being inside.
      EXPECT_FALSE(Overlap(r, card) && !Inside(r, card)) << label->text << " cut by the card's edge";
    }
  }
}

}  // namespace
}  // namespace nf::testing
