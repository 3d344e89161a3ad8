// Effects seen in drawn frames of the real game: the hit flash and the
// number pop, the shake of the field, the sparkle of a collected coin. Each
// is checked in pixels, and each leaves what the game logic reads alone.
#include <cmath>
#include <cstdint>

#include "field_fixture.hpp"
#include "platform/headless/offscreen_target.hpp"
#include "platform/render_system.hpp"
#include "platform/sprite_painter.hpp"
#include "platform/text_cache.hpp"
#include "platform/texture.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "scenes/art/art.hpp"
#include "ui/ui_manager.hpp"

namespace nf {
namespace {

constexpr Color kBallRed{0.85f, 0.1f, 0.1f, 1};

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// A box of screen pixels, y up from the bottom like the draw calls.
struct PixelBox {
  int minX, minY, maxX, maxY;
  bool Contains(int x, int y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
};

class Juice : public testing::FieldFixture {
 protected:
  Texture2D frame{1, 1};

  // Draws the frame as it stands now, without running one.
  void DrawNow() {
    target->DrawFrame(*world);
    ASSERT_TRUE(target->ReadPixels(frame));
  }
  // Runs one frame and reads what it drew.
  void StepDrawn() {
    world->RequestDraw();
    Step();
    ASSERT_TRUE(world->DrewThisFrame());
    ASSERT_TRUE(target->ReadPixels(frame));
  }

  int Width() const { return frame.Width(); }
  int Height() const { return frame.Height(); }
  Rgb At(int x, int y) const {
    const std::uint8_t* p = &frame.Pixels()[(static_cast<std::size_t>(Height() - 1 - y) * Width() + x) * 4];
    return {p[0], p[1], p[2]};
  }
  Vec2 ScreenOf(Vec2 at) const { return world->MainCamera()->WorldToScreenPoint(at).xy(); }

  // The screen box of a world box, a pixel wider each way.
  PixelBox BoxOf(Bounds b) const {
    const Camera& camera = *world->MainCamera();
    const Vec3 lo = camera.WorldToScreenPoint(b.center - b.size * 0.5f);
    const Vec3 hi = camera.WorldToScreenPoint(b.center + b.size * 0.5f);
    return {static_cast<int>(lo.x) - 1, static_cast<int>(lo.y) - 1, static_cast<int>(hi.x) + 1,
            static_cast<int>(hi.y) + 1};
  }

  // One scoring hit, drawn: the contact lands in the frame that is drawn.
  void HitDrawn(const BallController& ball) {
    Fire(ball.Object().transform.Position().xy(), {0, 0});
    StepDrawn();
  }
};

// ---------------------------------------------------------------- hit flash and number pop

TEST_F(Juice, AHitDrawsTheBallWhiteForAboutSixtyMillisecondsAndLeavesItsScaleAndBoundsAlone) {
  BallController& ball = SpawnBall({0, 2}, 6, 0.9f);
  ball.spRender->color = kBallRed;
  Step();
  // Left of the number, inside the disc: the ball's own colour shows there.
  const Vec3 centre = world->MainCamera()->WorldToScreenPoint({0, 2, 0});
  const float radius = art::kBallRadius * 0.9f / world->MainCamera()->UnitsPerPixel();
  const int sx = static_cast<int>(centre.x - radius * 0.6f), sy = static_cast<int>(centre.y);
  StepDrawn();
  ASSERT_LT(At(sx, sy).g, 120) << "red before the hit";

  HitDrawn(ball);
  const float scale = ball.Object().transform.LocalScale().x;
  const Bounds bounds = ball.spRender->WorldBounds();
  ASSERT_LT(scale, 0.9f) << "the hit shrank the ball";
  int whiteFrames = 0;
  bool whiteAgainAfterRed = false;
  for (int f = 0; f < 8; ++f) {
    SCOPED_TRACE(f);
    const bool white = At(sx, sy).g > 200 && At(sx, sy).b > 200;
    if (white && f > whiteFrames) whiteAgainAfterRed = true;
    if (white) ++whiteFrames;
    EXPECT_EQ(ball.Object().transform.LocalScale().x, scale) << "the flash never touches the scale";
    EXPECT_EQ(ball.spRender->WorldBounds().size.x, bounds.size.x);
    EXPECT_EQ(ball.spRender->WorldBounds().size.y, bounds.size.y);
    StepDrawn();
  }
  // Drawn white in the hit's frame and the next two, 50 ms at 60 frames a
  // second; red from the fourth frame (67 ms) on.
  EXPECT_EQ(whiteFrames, 3);
  EXPECT_FALSE(whiteAgainAfterRed) << "one flash, from the hit's own frame";
  EXPECT_LT(At(sx, sy).g, 120) << "red again";
}

TEST_F(Juice, AHitDrawsTheNumberLargerForAMomentThenAtItsSizeAgain) {
  BallController& ball = SpawnBall({0, 2}, 6, 0.9f);
  ball.spRender->color = kBallRed;
  Step();
  // The number's ink: what changes when the label alone is hidden.
  auto numberHeight = [&] {
    DrawNow();
    const Texture2D with = frame;
    const float alpha = ball.numberText->color.a;
    ball.numberText->color.a = 0;
    DrawNow();
    ball.numberText->color.a = alpha;
    int minY = Height(), maxY = -1;
    for (int y = 0; y < Height(); ++y) {
      for (int x = 0; x < Width(); ++x) {
        const std::size_t i = (static_cast<std::size_t>(Height() - 1 - y) * Width() + x) * 4;
        if (std::abs(with.Pixels()[i] - frame.Pixels()[i]) + std::abs(with.Pixels()[i + 1] - frame.Pixels()[i + 1]) < 60)
          continue;
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
    }
    return maxY < 0 ? 0 : maxY - minY + 1;
  };

  HitDrawn(ball);
  const float scale = ball.Object().transform.LocalScale().x;
  const int popped = numberHeight();
  std::vector<int> heights;
  for (int f = 0; f < 10; ++f) {
    Step();
    heights.push_back(numberHeight());
    EXPECT_EQ(ball.Object().transform.LocalScale().x, scale) << "the pop never touches the scale";
    EXPECT_EQ(ball.numberText->Object().transform.LocalScale().x, 1) << "nor the label's";
  }
  const int rest = heights.back();
  ASSERT_GT(rest, 10) << "the number is drawn";
  EXPECT_GE(popped, rest * 1.2f) << "larger in the hit's frame";
  for (std::size_t i = 1; i < heights.size(); ++i) EXPECT_LE(heights[i], heights[i - 1]) << "it only shrinks back";
  EXPECT_EQ(heights[heights.size() - 3], rest) << "back to its size within about 0.15 s";
}

// ---------------------------------------------------------------- shake

// A bright green square drawn over everything in the world pass: where its
// pixels land shows how far the drawn field has moved.
class Shake : public Juice {
 protected:
  SceneObject* marker = nullptr;
  static constexpr Vec2 kMarkerAt{-2.5f, -1};

  void SetUp() override {
    Juice::SetUp();
    if (HasFatalFailure()) return;
    auto square = Sprite::Make("Marker", 16, 16, {1, 1});
    paint::Clear(*square, {0, 1, 0, 1});
    marker = &world->ActiveScene().CreateObject("Marker");
    marker->transform.SetPosition(kMarkerAt);
    marker->AddComponent<SpriteRenderer>(SpritePtr(square), 1000);
    // The screens that follow a lost game would cover the marker; the UI
    // never shakes anyway.
    world->Render().drawUi = nullptr;
  }

  // The centre of the marker's pixels in the frame last read.
  Vec2 MarkerCentre() const {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < Height(); ++y) {
      for (int x = 0; x < Width(); ++x) {
        const Rgb c = At(x, y);
        if (c.g < 200 || c.r > 80 || c.b > 80) continue;
        sx += x, sy += y, ++n;
      }
    }
    return n ? Vec2{static_cast<float>(sx / n), static_cast<float>(sy / n)} : Vec2{-1, -1};
  }

  struct Seen {
    std::vector<float> offsets;  // of the marker from its rest, frame by frame
    bool logicStill = true;
    float LargestIn(std::size_t from, std::size_t to) const {
      float largest = 0;
      for (std::size_t f = from; f < std::min(to, offsets.size()); ++f) largest = std::max(largest, offsets[f]);
      return largest;
    }
    float First() const { return LargestIn(0, 6); }
    float Last() const { return LargestIn(offsets.size() - 3, offsets.size()); }
  };
  // Draws `frames` frames and measures the marker's offset from `rest`,
  // checking every frame that the camera, its mapping and the marker never move.
  Seen Watch(Vec2 rest, int frames) {
    Seen seen;
    const Camera& camera = *world->MainCamera();
    const Vec3 cameraAt = camera.Object().transform.Position();
    const Vec2 markerOnScreen = ScreenOf(kMarkerAt);
    for (int f = 0; f < frames; ++f) {
      StepDrawn();
      seen.offsets.push_back((MarkerCentre() - rest).Length());
      seen.logicStill = seen.logicStill && camera.Object().transform.Position() == cameraAt &&
                        marker->transform.Position().xy() == kMarkerAt && ScreenOf(kMarkerAt) == markerOnScreen;
    }
    return seen;
  }
  Vec2 Rest() {
    StepDrawn();
    return MarkerCentre();
  }
};

TEST_F(Shake, TheLostBallShakesTheDrawnFieldAndSettlesToRestWithoutMovingTheCamera) {
  // With balls left on the field, their bursts as it clears kick a weaker
  // shake a frame later: it must not cut the lost ball's short.
  for (int others : {0, 3}) {
    SCOPED_TRACE(others);
    game->SetGameState(GameState::Playing);  // again, after the case before lost its game
    const Vec2 rest = Rest();
    ASSERT_GT(rest.x, 0) << "the marker is drawn";
    for (int i = 0; i < others; ++i) SpawnBall({static_cast<float>(i) * 2.4f - 1, 3}, 5, 0.6f);
    BallController& lost = SpawnBall({2, limitBottom - 3}, 4);
    // The bottom test, the screenshot's frame, then the explosion.
    int burst = 0;
    for (; burst < 5 && lost.Object().ActiveSelf(); ++burst) Step();
    ASSERT_FALSE(lost.Object().ActiveSelf()) << "the lost ball has burst";
    const Seen seen = Watch(rest, 40);
    ASSERT_EQ(game->GameState(), GameState::GameOver);
    EXPECT_GE(seen.First(), 8) << "a jolt of several pixels";
    // 0.3 s on: what a field-clearing shake of its own would have ended by.
    EXPECT_GT(seen.LargestIn(17, 20), 0) << "still settling, 0.3 s after the burst";
    EXPECT_EQ(seen.Last(), 0) << "settled exactly back, 0.65 s after the burst";
    EXPECT_TRUE(seen.logicStill) << "only the drawn image moved";
  }
}

TEST_F(Shake, SeveralBallsBurstingTogetherShakeTheFieldAndSingleBurstsDoNot) {
  struct Case {
    const char* name;
    int balls;
    int framesApart;
    bool shakes;
  };
  const Case cases[] = {
      {"one ball", 1, 0, false},
      {"three balls swept at once", 3, 0, true},
      {"three balls in three frames", 3, 1, true},
      {"three balls half a second apart", 3, 30, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec2 rest = Rest();
    std::vector<BallController*> balls;
    for (int i = 0; i < c.balls; ++i) balls.push_back(&SpawnBall({static_cast<float>(i) * 2.4f - 1, 3}, 5, 0.8f));
    Step();
    float largest = 0;
    bool logicStill = true;
    for (BallController* ball : balls) {
      // A weapon through the ball: the "Destroy" tag ends it whatever its count.
      SceneObject& destroyer = MakeDestroyer(ball->Object().transform.Position().xy());
      Step();
      destroyer.DestroyNow();
      ASSERT_FALSE(ball->Object().ActiveSelf());
      if (c.framesApart > 0 && ball != balls.back()) {
        const Seen seen = Watch(rest, c.framesApart);
        largest = std::max(largest, seen.First());
        logicStill = logicStill && seen.logicStill;
      }
    }
    const Seen seen = Watch(rest, 30);
    largest = std::max(largest, seen.First());
    EXPECT_EQ(largest >= 3, c.shakes) << "largest offset " << largest << " px";
    EXPECT_EQ(seen.Last(), 0) << "no shake is left after half a second";
    EXPECT_TRUE(logicStill && seen.logicStill) << "only the drawn image moved";
  }
}

// ---------------------------------------------------------------- HUD numbers

TEST_F(Juice, TheScoreStaysReadableOverABrightBallWithADarkOutlineAndAShadowBelowIt) {
  if (!target->Text().HasFont()) GTEST_SKIP() << target->Text().Error();
  ServiceRegistry::Instance->Score().Add(888);
  StepDrawn();
  const ScreenRect label = UIManager::Instance->scoreTxt->GetComponent<UIRect>()->ScreenRectPx();
  // Something bright yellow under the whole score, drawn in the world pass.
  const Camera& camera = *world->MainCamera();
  auto square = Sprite::Make("Bright", 16, 16, Vec2{label.w, label.h} * camera.UnitsPerPixel());
  paint::Clear(*square, {1, 1, 0, 1});
  SceneObject& bright = world->ActiveScene().CreateObject("Bright");
  bright.transform.SetPosition(camera.ScreenToWorldPoint({label.x + label.w * 0.5f, label.y + label.h * 0.5f, 0}));
  bright.AddComponent<SpriteRenderer>(SpritePtr(square), 1000);
  StepDrawn();

  PixelBox ink{Width(), Height(), -1, -1}, dark = ink;
  int inkCount = 0, darkCount = 0;
  auto grow = [](PixelBox& box, int x, int y) {
    box = {std::min(box.minX, x), std::min(box.minY, y), std::max(box.maxX, x), std::max(box.maxY, y)};
  };
  for (int y = static_cast<int>(label.y); y < static_cast<int>(label.y + label.h); ++y) {
    for (int x = static_cast<int>(label.x); x < static_cast<int>(label.x + label.w); ++x) {
      const Rgb c = At(x, y);
      if (c.r > 220 && c.g > 220 && c.b > 220) grow(ink, x, y), ++inkCount;
      if (c.r + c.g + c.b < 200) grow(dark, x, y), ++darkCount;
    }
  }
  ASSERT_GT(inkCount, 100) << "the white digits are drawn over the yellow";
  EXPECT_GT(darkCount, inkCount / 3) << "dark pixels around the glyphs";
  EXPECT_LT(dark.minX, ink.minX) << "the outline reaches past the ink on every side";
  EXPECT_GT(dark.maxY, ink.maxY);
  const int left = ink.minX - dark.minX, right = dark.maxX - ink.maxX;
  const int top = dark.maxY - ink.maxY, bottom = ink.minY - dark.minY;
  EXPECT_GE(right, left + 2) << "a shadow reaches further to the right";
  EXPECT_GE(bottom, top + 2) << "and further down";
}

// ---------------------------------------------------------------- coin sparkle

TEST_F(Juice, ACollectedCoinSparklesGoldWhereItWasTakenWhileItFliesToTheCounter) {
  // A bare "Player" away from the ship, so the ship's own glow is not in the way.
  constexpr Vec2 kTakenAt{-2, 0};
  SceneObject& taker = world->ActiveScene().CreateObject("Taker");
  taker.SetTag("Player");
  taker.transform.SetPosition(kTakenAt);
  auto& collider = taker.AddComponent<CircleCollider>();
  collider.radius = 0.3f;
  collider.contactFilter = FieldContacts(taker.Tag());
  world->Render().drawUi = nullptr;  // the HUD's gold counter is not a sparkle

  ItemController& coin = DropItem(ItemType::COIN, kTakenAt);
  const Vec2 taken = ScreenOf(kTakenAt);
  const float reach = 1.2f / world->MainCamera()->UnitsPerPixel();
  // Gold pixels near the place it was taken, outside the flying coin itself.
  auto goldNearby = [&] {
    const PixelBox coinBox = BoxOf(coin.spRender->WorldBounds());
    int gold = 0;
    for (int y = 0; y < Height(); ++y) {
      for (int x = 0; x < Width(); ++x) {
        if (coinBox.Contains(x, y) || (Vec2{static_cast<float>(x), static_cast<float>(y)} - taken).Length() > reach)
          continue;
        const Rgb c = At(x, y);
        if (c.r > 200 && c.g > 120 && c.b < c.g - 40) ++gold;
      }
    }
    return gold;
  };
  Step(6);  // taken, and a tenth of the way to the counter
  ASSERT_TRUE(coin.stopFalling) << "collected";
  StepDrawn();
  EXPECT_GT(goldNearby(), 20) << "gold sparks around the place the coin was taken";
  Step(30);  // half a second
  StepDrawn();
  ASSERT_TRUE(coin.Object().ActiveSelf()) << "still flying";
  EXPECT_EQ(goldNearby(), 0) << "the sparkle is over before the coin arrives";
}

}  // namespace
}  // namespace nf
