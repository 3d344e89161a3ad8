// Events, random draws, camera conversions and transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/camera.hpp"
#include "platform/event.hpp"
#include "platform/random.hpp"
#include "platform/scene.hpp"
#include "world_fixture.hpp"

namespace nf {
namespace {

// Checks four small engine parts against hand-worked values. The event and random tests build
// their objects directly and need no world. The camera tests go through a fixture that loads a
// scene, place objects by their transforms, then read positions back through the camera or a
// parent. Exact comparison is used for draws and handler logs, and tolerances for geometry, where
// rotation and division round.
TEST(EventTest, HandlersRunInOrderAddedAndRemovalDuringRaiseIsSafe) {
  Event<int> event;
  EXPECT_EQ(event.HandlerCount(), 1u) << "starts with one empty handler";
  event.Invoke(0);  // never finds it empty
  std::vector<int> seen;
  Event<int>::Id second = 0;
  event.Add([&](int v) {
    seen.push_back(v * 10 + 1);
    // Captured by reference because the id is assigned after this handler is added. Invoke(1) logs
    // 11, drops the second handler before its turn, then logs 13; Invoke(2) repeats the removal
    // with a spent id and logs 21 and 23.
    event.Remove(second);
  });
  second = event.Add([&](int v) { seen.push_back(v * 10 + 2); });
  event.Add([&](int v) { seen.push_back(v * 10 + 3); });
  event.Invoke(1);
  event.Invoke(2);
  EXPECT_EQ(seen, (std::vector<int>{11, 13, 21, 23}));
  {
    Subscription<int> scoped(event, [&](int v) { seen.push_back(v); });
    event.Invoke(9);
  }
  event.Invoke(8);
  // A subscription still attached would run last and leave 8 here instead of 83.
  EXPECT_EQ(seen.back(), 83);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 9), 1);
}

TEST(RandomTest, IntegerRangesExcludeTheTopAndFloatRangesReachBothEnds) {
  Random random(3);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 20000; ++i) {
    const int v = random.Range(2, 5);
    ASSERT_GE(v, 2);
    ASSERT_LT(v, 5);
    sawLow |= v == 2;
    sawHigh |= v == 4;
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range yields its low end.
  EXPECT_EQ(random.Range(4, 4), 4);
  EXPECT_EQ(random.Range(-3, -2), -3);
  for (int i = 0; i < 1000; ++i) {
    const float f = random.Range(-1.5f, 2.5f);
    ASSERT_GE(f, -1.5f);
    ASSERT_LE(f, 2.5f);
    const float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
  }
}

TEST(RandomTest, ScriptedDrawsComeFirstThenTheSeededStreamResumes) {
  Random a(11), b(11);
  a.Script({1.0, 0.0, 3.0});
  EXPECT_EQ(a.Value(), 1.0f);
  // Scripted values come back raw, not mapped into the range: 0 from 5 to 6 here, and 3 from 0 to
  // 2 next.
  EXPECT_EQ(a.Range(5.0f, 6.0f), 0.0f);
  EXPECT_EQ(a.Range(0, 2), 3);
  EXPECT_EQ(a.ScriptedLeft(), 0u);
  EXPECT_EQ(a.Value(), b.Value()) << "scripting does not consume the seeded stream";
  Random c(11);
  EXPECT_EQ(c.Range(0, 1000), Random(11).Range(0, 1000)) << "same seed, same draws";
}

class CameraTest : public testing::WorldFixture {};

TEST_F(CameraTest, ConversionsRoundTripAndMatchTheScreen) {
  Camera* camera = nullptr;
  LoadScene([&](Scene& s) {
    SceneObject& o = s.CreateObject("Main Camera");
    o.transform.SetPosition({1, 2, -10});
    camera = &o.AddComponent<Camera>();
    camera->orthographicSize = 8;
  });
  ASSERT_EQ(world->MainCamera(), camera);
  const Vec3 topLeft = camera->ViewportToWorldPoint({0, 1, 0});
  // The orthographic size is half the view's height, so the top is 2 + 8 = 10 and the left edge is
  // 1 - 8 * 540 / 960 = -3.5.
  EXPECT_NEAR(topLeft.x, 1 - 8 * 540.0f / 960.0f, 1e-5);
  EXPECT_NEAR(topLeft.y, 10, 1e-5);
  for (const Vec3 p : {Vec3{0, 0, 0}, Vec3{3.5f, -7.25f, 0}, Vec3{-4, 9, 0}}) {
    const Vec3 back = camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p));
    EXPECT_NEAR(back.x, p.x, 1e-4);
    EXPECT_NEAR(back.y, p.y, 1e-4);
    const Vec3 v = camera->WorldToViewportPoint(p);
    const Vec3 again = camera->ViewportToWorldPoint(v);
    EXPECT_NEAR(again.x, p.x, 1e-4);
    EXPECT_NEAR(again.y, p.y, 1e-4);
  }
  const Vec3 centre = camera->WorldToScreenPoint({1, 2, 0});
  EXPECT_NEAR(centre.x, 270, 1e-3);
  EXPECT_NEAR(centre.y, 480, 1e-3);
}

TEST_F(CameraTest, ChildTransformsFollowParentRotationScaleAndUp) {
  Scene& s = LoadScene([](Scene&) {});
  SceneObject& ship = s.CreateObject("ship");
  SceneObject& gun = s.CreateObject("gun", &ship);
  gun.transform.SetLocalPosition({1, 0, 0});
  gun.transform.SetLocalEulerAngles({0, 0, 30});
  // The parent moves after the child is placed, so the child's world values must follow later
  // changes. Its offset (1, 0) scales to (2, 0), turns to (0, 2) and lands at (10, 2).
  ship.transform.SetPosition({10, 0, 0});
  ship.transform.SetLocalScale({2, 2, 1});
  ship.transform.SetEulerAngles({0, 0, 90});
  EXPECT_NEAR(gun.transform.Position().x, 10, 1e-5);
  EXPECT_NEAR(gun.transform.Position().y, 2, 1e-5);
  const Vec2 up = gun.transform.Up();  // 120 degrees from +y
  EXPECT_NEAR(up.x, -std::sin(120 * kDegToRad), 1e-5);
  EXPECT_NEAR(up.y, std::cos(120 * kDegToRad), 1e-5);
  const Vec3 d = ship.transform.TransformDirection({0, 1, 0});
  // Directions turn but do not scale: the length stays 1 under a scale of 2.
  EXPECT_NEAR(d.x, -1, 1e-5);
  EXPECT_NEAR(d.y, 0, 1e-5);
  gun.transform.SetUp({1, 1});
  EXPECT_NEAR(gun.transform.Up().x, std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(gun.transform.Up().y, std::sqrt(0.5f), 1e-5);
  // A world position is set through the parent's inverse: the local one becomes (0, 5), which
  // scales to (0, 10), turns to (-10, 0) and lands on the origin.
  gun.transform.SetPosition({0, 0, 0});
  EXPECT_NEAR(gun.transform.Position().x, 0, 1e-4);
  EXPECT_NEAR(gun.transform.Position().y, 0, 1e-4);
}

}  // namespace
}  // namespace nf
