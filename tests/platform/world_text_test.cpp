// World-space labels: drawn at their object's place, sized in world units
// with the object's scale, popped at draw time only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/camera.hpp"
#include "platform/headless/offscreen_target.hpp"
#include "platform/scene.hpp"
#include "platform/text_cache.hpp"
#include "platform/texture.hpp"
#include "platform/world_text.hpp"
#include "drawn_world_fixture.hpp"

namespace nf {
namespace {

constexpr Color kBackground = Color::Rgb(0x000000);
constexpr Color kOutline{0, 0, 1, 1};

// A 180 x 320 screen with a camera of half-height 5: 32 pixels per world
// unit, the world origin at pixel (90, 160).
class WorldTextTest : public testing::DrawnWorldFixture<180, 320> {
 protected:
  static constexpr float kPixelsPerUnit = 32;
  SceneObject* ball = nullptr;
  WorldText* label = nullptr;

  struct Ink {
    int count = 0;
    int minX = kW, maxX = -1, minY = kH, maxY = -1;
    int Height() const { return count ? maxY - minY + 1 : 0; }
  };

  bool FontMissing() const { return !target->Text().HasFont(); }

  // A "ball" of radius 1 at `at` with a label child, sized as a ball's number is.
  void BuildBall(Vec2 at, float scale) {
    LoadScene([&](Scene& s) {
      Camera& camera = s.CreateObject("Main Camera").AddComponent<Camera>();
      camera.backgroundColor = kBackground;
      ball = &s.CreateObject("Ball");
      ball->transform.SetPosition(at);
      ball->transform.SetLocalScale({scale, scale, 1});
      SceneObject& child = s.CreateObject("Number", ball);
      label = &child.AddComponent<WorldText>();
      label->text = "48";
      label->worldHeight = 0.9f;
      label->outlineColor = kOutline;
    });
  }

  void Draw() {
    world->RequestDraw();
    Step();
    ASSERT_TRUE(world->DrewThisFrame());
    ASSERT_TRUE(target->ReadPixels(frame));
  }

  // Pixels that are not background, on the y-up screen; `blueOnly` keeps the outline's.
  Ink Measure(bool blueOnly = false) const {
    Ink ink;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const std::uint8_t* p = &frame.Pixels()[(static_cast<std::size_t>(kH - 1 - y) * kW + x) * 4];
        const bool lit = blueOnly ? (p[2] > 120 && p[0] < 80) : (p[0] + p[1] + p[2] > 60);
        if (!lit) continue;
        ++ink.count;
        ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
        ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
      }
    }
    return ink;
  }
};

TEST_F(WorldTextTest, TheLabelIsDrawnCentredInsideItsBallWithAnOutline) {
  if (FontMissing()) GTEST_SKIP() << target->Text().Error();
  BuildBall({1, 2}, 1);
  Draw();
  const Ink ink = Measure();
  ASSERT_GT(ink.count, 50) << "the label is drawn";
  // The ball covers x 32..64 + 90 and y 32..96 + 160 at radius 1 (32 px).
  const float cx = 90 + 1 * kPixelsPerUnit, cy = 160 + 2 * kPixelsPerUnit;
  EXPECT_GE(ink.minX, cx - kPixelsPerUnit);
  EXPECT_LE(ink.maxX, cx + kPixelsPerUnit);
  EXPECT_GE(ink.minY, cy - kPixelsPerUnit);
  EXPECT_LE(ink.maxY, cy + kPixelsPerUnit);
  EXPECT_NEAR((ink.minX + ink.maxX) * 0.5f, cx, 3) << "centred across";
  EXPECT_NEAR((ink.minY + ink.maxY) * 0.5f, cy, 4) << "centred up and down";
  EXPECT_GT(Measure(true).count, 10) << "the outline is drawn in its colour";
}

TEST_F(WorldTextTest, TheLabelShrinksWithItsObjectsScale) {
  if (FontMissing()) GTEST_SKIP() << target->Text().Error();
  BuildBall({0, 0}, 1);
  Draw();
  const int full = Measure().Height();
  ball->transform.SetLocalScale({0.5f, 0.5f, 1});
  Draw();
  const int half = Measure().Height();
  ASSERT_GT(full, 10);
  EXPECT_NEAR(static_cast<float>(half) / static_cast<float>(full), 0.5f, 0.15f);
  EXPECT_NEAR(label->PixelHeight(*world->MainCamera()), 0.9f * 0.5f * kPixelsPerUnit, 0.01f);
}

TEST_F(WorldTextTest, APopDrawsLargerForAMomentAndLeavesTheTransformAlone) {
  if (FontMissing()) GTEST_SKIP() << target->Text().Error();
  BuildBall({0, 0}, 1);
  Draw();
  const int normal = Measure().Height();
  const Vec3 scaleBefore = ball->transform.LocalScale();
  label->Pop(1.5f, 0.2f);
  EXPECT_FLOAT_EQ(label->PopScale(), 1.5f) << "at its peak at once";
  Draw();
  const int popped = Measure().Height();
  EXPECT_GT(popped, normal * 1.25f);
  EXPECT_EQ(ball->transform.LocalScale(), scaleBefore);
  EXPECT_EQ(label->Object().transform.LocalScale(), (Vec3{1, 1, 1}));
  float previous = label->PopScale();
  for (int frame = 0; frame < 12; ++frame) {  // 0.2 s and then some
    Step();
    EXPECT_LE(label->PopScale(), previous) << "eases back, never grows again";
    previous = label->PopScale();
  }
  EXPECT_FLOAT_EQ(label->PopScale(), 1);
  Draw();
  EXPECT_NEAR(Measure().Height(), normal, 1);
}

TEST_F(WorldTextTest, HiddenLabelsDrawNothing) {
  if (FontMissing()) GTEST_SKIP() << target->Text().Error();
  const struct {
    const char* name;
    void (*hide)(SceneObject& ball, WorldText& label);
  } cases[] = {
      {"inactive parent", [](SceneObject& b, WorldText&) { b.SetActive(false); }},
      {"disabled", [](SceneObject&, WorldText& l) { l.SetEnabled(false); }},
      {"empty text", [](SceneObject&, WorldText& l) { l.text.clear(); }},
      {"too small to read", [](SceneObject& b, WorldText&) { b.transform.SetLocalScale({0.05f, 0.05f, 1}); }},
      {"above the screen", [](SceneObject& b, WorldText&) { b.transform.SetPosition({0, 7}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BuildBall({0, 0}, 1);
    c.hide(*ball, *label);
    Draw();
    EXPECT_EQ(Measure().count, 0);
  }
}

// Rasterising allocates: the sizes a label can shrink to are made ready in
// the frames after the first drawn one, not one by one as a ball shrinks in play.
TEST_F(WorldTextTest, AShrinkingAndPoppingLabelRasterisesNothingOnceItsSizesAreReady) {
  if (FontMissing()) GTEST_SKIP() << target->Text().Error();
  BuildBall({0, 0}, 1);
  Draw();
  PrepareAhead();
  const std::uint64_t ready = target->Text().Rasterisations();
  // A ball shrinking from full size to a third, its label popping on the way.
  for (float scale = 1; scale > 0.3f; scale -= 0.013f) {
    ball->transform.SetLocalScale({scale, scale, 1});
    if (static_cast<int>(scale * 1000) % 7 == 0) label->Pop(1.3f, 0.12f);
    Draw();
  }
  EXPECT_EQ(target->Text().Rasterisations(), ready) << "every size it reached had its glyphs ready";
  EXPECT_LE(target->Text().GlyphSetsInUse(), 20u) << "a few dozen glyphs, whatever the sizes";
  ball->transform.SetLocalScale({0.77f, 0.77f, 1});
  Step(12);  // the last pop is over
  Draw();
  const Ink swept = Measure();
  BuildBall({0, 0}, 0.77f);
  Draw();
  const Ink fresh = Measure();
  ASSERT_GT(fresh.count, 50);
  EXPECT_NEAR(swept.Height(), fresh.Height(), 1) << "drawn at its size, as a new label would be";
  EXPECT_NEAR(swept.count, fresh.count, fresh.count / 20);
}

TEST_F(WorldTextTest, AnUnchangedLabelIsRasterisedOnce) {
  if (FontMissing()) GTEST_SKIP() << target->Text().Error();
  BuildBall({0, 0}, 1);
  Draw();
  PrepareAhead();
  const std::uint64_t before = target->Text().Rasterisations();
  for (int i = 0; i < 5; ++i) Draw();
  EXPECT_EQ(target->Text().Rasterisations(), before);
}

}  // namespace
}  // namespace nf
