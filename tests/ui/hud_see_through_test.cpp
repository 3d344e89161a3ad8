// The HUD never hides play: a part with a ball behind it fades so the ball's
// number reads through it, the parts clear of balls stay solid, and a part
// comes back once the ball has gone.
#include <gtest/gtest.h>

#include "platform/camera.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_text.hpp"
#include "scenes/main_ui.hpp"
#include "ui/hud_see_through.hpp"
#include "ui/ui_fixture.hpp"

namespace nf::testing {
namespace {

class HudSeeThroughTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    if (HasFatalFailure()) return;
    // Play without the spawner or the guns: only the balls a test places.
    Game().SetGameState(GameState::Playing);
    PlayerController::Instance->StopAllSequences();
    Step(1);
    ASSERT_TRUE(Shown(Ui().gameplayUI));
  }

  UIRect& RectOf(const char* name) { return *world->Ui().FindByName(name)->GetComponent<UIRect>(); }
  float AlphaOf(const char* name) { return world->FindFirst<HudSeeThrough>()->AlphaOf(RectOf(name)); }

  // A big ball that nothing hits, still, behind the centre of `name`.
  BallController& BallBehind(UIRect& part) {
    const ScreenRect r = part.ScreenRectPx();
    const Vec3 at = world->MainCamera()->ScreenToWorldPoint({r.x + r.w / 2, r.y + r.h / 2, 0});
    BallController& ball = *Game().GetBallControl();
    ball.Object().transform.SetPosition({at.x, at.y, 0});
    ball.Object().transform.SetLocalScale({1, 1, 0});
    ball.fallingSpeed = 0;
    ball.number = 40;
    ball.Object().SetActive(true);
    ball.MoveBall();
    return ball;
  }
};

TEST_F(HudSeeThroughTest, APartWithABallBehindItFadesAndTheOthersStaySolid) {
  const char* parts[] = {"Score", ui_names::kMissile, ui_names::kBomb, ui_names::kLaser};
  for (const char* behind : parts) {
    SCOPED_TRACE(behind);
    BallController& ball = BallBehind(RectOf(behind));
    Step(20);
    for (const char* part : parts) {
      if (part == behind) {
        EXPECT_FLOAT_EQ(AlphaOf(part), HudSeeThrough::kFadedAlpha) << part;
      } else if (std::string_view(behind) == "Score" || std::string_view(part) == "Score") {
        // A full-size ball is a quarter of the screen wide: it may reach the
        // neighbouring weapon button, never from the column to the score.
        EXPECT_FLOAT_EQ(AlphaOf(part), 1) << part;
      }
    }
    ball.Object().SetActive(false);
    Step(20);
    EXPECT_FLOAT_EQ(AlphaOf(behind), 1) << "back once the ball has gone";
  }
}

TEST_F(HudSeeThroughTest, TheCoinCounterFadesInPlayAndIsSolidAgainOnTheGameOverScreen) {
  UIRect& counter = RectOf("CoinCounter");
  const float face = counter.GetComponent<UIImage>()->color.a;
  BallBehind(counter);
  Step(20);
  EXPECT_FLOAT_EQ(AlphaOf("CoinCounter"), HudSeeThrough::kFadedAlpha);
  EXPECT_LT(Ui().coinsTxt->color.a, 0.5f);
  // The HUD goes while the counter is faded, with the ball still behind it.
  Ui().ShowGameOverUI();
  ASSERT_TRUE(Shown(Ui().gameOverUI));
  Step(1);
  EXPECT_FLOAT_EQ(counter.GetComponent<UIImage>()->color.a, face);
  EXPECT_FLOAT_EQ(Ui().coinsTxt->color.a, 1) << "the menu's counter is solid";
}

TEST_F(HudSeeThroughTest, TheFadeReachesTheFaceTheIconTheStockAndTheScoreOutline) {
  UIRect& missile = RectOf(ui_names::kMissile);
  const float face = missile.GetComponent<UIImage>()->color.a;
  BallBehind(missile);
  BallBehind(RectOf("Score"));
  Step(20);
  EXPECT_NEAR(missile.GetComponent<UIImage>()->color.a, face * HudSeeThrough::kFadedAlpha, 1e-4f);
  EXPECT_NEAR(missile.Object().FindChild("Icon")->GetComponent<UIImage>()->color.a, HudSeeThrough::kFadedAlpha, 1e-4f);
  EXPECT_NEAR(Ui().missileTxt->color.a, HudSeeThrough::kFadedAlpha, 1e-4f) << "the stock bubble's count";
  EXPECT_NEAR(Ui().scoreTxt->color.a, HudSeeThrough::kFadedAlpha, 1e-4f);
  EXPECT_LT(Ui().scoreTxt->outlineColor.a, 0.5f);
}

}  // namespace
}  // namespace nf::testing
