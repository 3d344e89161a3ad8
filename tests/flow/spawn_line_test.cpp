// The spawn line worked out from the camera: one ball radius inside the side
// edges, a radius and a half unit above the top.
#include <gtest/gtest.h>

#include "game_fixture.hpp"
#include "platform/camera.hpp"
#include "platform/collider.hpp"

namespace nf::testing {
namespace {

using SpawnLineTest = GameFixture;

TEST_F(SpawnLineTest, LiesOneRadiusInsideTheEdgesAndAboveTheTop) {
  const Camera& camera = *world->MainCamera();
  const float r = Game().ballTemplate->GetComponent<CircleCollider>()->radius;
  const Vec3 topLeft = camera.ViewportToWorldPoint({0, 1, 0});
  const Vec3 topRight = camera.ViewportToWorldPoint({1, 1, 0});
  EXPECT_FLOAT_EQ(Game().leftPoint, topLeft.x + r);
  EXPECT_FLOAT_EQ(Game().rightPoint, topRight.x - r);
  EXPECT_FLOAT_EQ(Game().yPos, topLeft.y + r + 0.5f);
  // The unscaled radius: a full-size ball on the line touches the edge.
  EXPECT_FLOAT_EQ(camera.WorldToViewportPoint({Game().leftPoint - r, 0, 0}).x, 0.0f);
  EXPECT_GT(camera.WorldToViewportPoint({0, Game().yPos - r, 0}).y, 1.0f);
}

TEST_F(SpawnLineTest, AFullSizeBallIsAboutAQuarterOfTheScreenWide) {
  const Camera& camera = *world->MainCamera();
  const float r = Game().ballTemplate->GetComponent<CircleCollider>()->radius;
  const float width = 2 * camera.HalfExtents().x;
  EXPECT_NEAR(2 * r / width, 0.25f, 0.03f);
}

TEST_F(SpawnLineTest, FollowsTheCameraAtPrepare) {
  // A wider view (another screen shape) moves the line with it.
  world->screen = {720, 960};
  ReloadMain();
  Step(1);
  const Camera& camera = *world->MainCamera();
  const float r = Game().ballTemplate->GetComponent<CircleCollider>()->radius;
  EXPECT_FLOAT_EQ(Game().rightPoint, camera.ViewportToWorldPoint({1, 1, 0}).x - r);
  EXPECT_FLOAT_EQ(Game().leftPoint, -Game().rightPoint);
}

}  // namespace
}  // namespace nf::testing
