// The canvas's limit and the retained canvas: a frame drawn again in pieces
// is the frame drawn whole, every draw stays inside the box it names, and a
// frame whose draws did not change draws nothing again.
#include "platform/retained_canvas.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/draw_context.hpp"
#include "platform/headless/offscreen_target.hpp"
#include "platform/text_cache.hpp"
#include "soft_test_images.hpp"

namespace nf {
namespace {

constexpr int kW = 96, kH = 80;
constexpr std::uint32_t kBackground = 0xff402010u;

struct Pixels {
  std::vector<std::uint32_t> p = std::vector<std::uint32_t>(static_cast<std::size_t>(kW) * kH, kBackground);
  std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(p.data()); }
};

// One draw of each kind the frame is made of, several cut by the clip.
struct Step {
  const char* name;
  int image;  // -1: a fill
  SoftDraw draw;
  bool at = false;  // DrawAt at draw.x, draw.y
};

SoftDraw Place(float x, float y, float w, float h, float degrees = 0) {
  SoftDraw d;
  d.x = x, d.y = y, d.w = w, d.h = h, d.degrees = degrees;
  return d;
}

std::vector<Step> Steps() {
  std::vector<Step> steps;
  SoftDraw fill = Place(-3.3f, 10.4f, 120, 30.2f);
  fill.tint[0] = 0.2f, fill.tint[1] = 0.5f, fill.tint[2] = 0.9f, fill.tint[3] = 0.45f;
  steps.push_back({"a translucent fill past the clip", -1, fill});
  steps.push_back({"a ball scaled down off the left", 0, Place(-9.6f, 3.2f, 31.3f, 29.7f)});
  steps.push_back({"a ring scaled up over the bottom", 1, Place(40.25f, 47.5f, 70.5f, 66)});
  SoftDraw light = Place(20.5f, 22, 20, 18);
  light.blend = SoftBlend::Add;
  steps.push_back({"light drawn small, nearest texels", 1, light});
  steps.push_back({"blocks turned across the clip's edge", 2, Place(55, -8, 60, 30, 33)});
  SoftDraw flash = Place(4.5f, 40.5f, 44, 44, -70);
  flash.silhouette = true;
  flash.tint[3] = 0.7f;
  steps.push_back({"a turned silhouette", 0, flash});
  steps.push_back({"a ball at its own size", 0, Place(30, 5, 48, 48), true});
  return steps;
}

class RetainedCanvasTest : public ::testing::Test {
 protected:
  std::vector<SpritePtr> sprites = testing::TestSprites();
  std::vector<SoftImage> images;
  void SetUp() override {
    for (const SpritePtr& s : sprites) images.push_back(testing::ImageOf(*s));
  }
  SoftCanvas Canvas(Pixels& px) const {
    SoftCanvas c;
    c.Attach(px.Bytes(), kW, kH, kW * 4);
    c.SetClip(2, 3, kW - 5, kH - 4);
    return c;
  }
  template <typename Canvas>
  void Put(Canvas& c, const Step& s) const {
    if (s.image < 0) {
      c.Fill(s.draw.x, s.draw.y, s.draw.w, s.draw.h, s.draw.tint, true);
      return;
    }
    const SoftImage& image = images[static_cast<std::size_t>(s.image)];
    SoftDraw d = s.draw;
    d.srcW = static_cast<float>(image.Width());
    d.srcH = static_cast<float>(image.Height());
    if (s.at) {
      c.DrawAt(image, static_cast<int>(d.x), static_cast<int>(d.y), d);
    } else {
      c.Draw(image, d);
    }
  }
};

TEST_F(RetainedCanvasTest, DrawsUnderLimitsPutTogetherTheWholeDraw) {
  const int sides[] = {1, 5, 8, 13};
  for (const Step& step : Steps()) {
    SCOPED_TRACE(step.name);
    Pixels whole;
    SoftCanvas w = Canvas(whole);
    Put(w, step);
    for (int side : sides) {
      SCOPED_TRACE(side);
      Pixels pieces;
      SoftCanvas c = Canvas(pieces);
      for (int y = 0; y < kH; y += side) {
        for (int x = 0; x < kW; x += side) {
          c.SetLimit(x, y, x + side, y + side);
          Put(c, step);
        }
      }
      ASSERT_EQ(pieces.p, whole.p);
    }
  }
}

TEST_F(RetainedCanvasTest, NoDrawWritesOutsideItsBox) {
  for (const Step& step : Steps()) {
    SCOPED_TRACE(step.name);
    Pixels px;
    SoftCanvas c = Canvas(px);
    Put(c, step);
    const SoftImage* image = step.image < 0 ? nullptr : &images[static_cast<std::size_t>(step.image)];
    SoftDraw d = step.draw;
    if (image) d.srcW = static_cast<float>(image->Width()), d.srcH = static_cast<float>(image->Height());
    const SoftCanvas::Box box = !image    ? c.FillBox(d.x, d.y, d.w, d.h)
                                : step.at ? c.DrawAtBox(*image, static_cast<int>(d.x), static_cast<int>(d.y))
                                          : c.DrawBox(*image, d);
    int written = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (px.p[static_cast<std::size_t>(y) * kW + x] == kBackground) continue;
        ++written;
        ASSERT_TRUE(x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1) << x << "," << y;
      }
    }
    EXPECT_GT(written, 0);
  }
}

// Frames of a clear and the steps above, one of them moved in the second:
// the retained canvas draws again only around the old and the new place,
// and gets the frame drawn whole; a third frame like the second draws
// nothing.
TEST_F(RetainedCanvasTest, AFrameDrawsAgainOnlyWhereItsDrawsChanged) {
  std::vector<Step> frame = Steps();
  SoftDraw clear = Place(0, 0, kW, kH);
  clear.tint[0] = 0.1f, clear.tint[3] = 1;
  frame.insert(frame.begin(), {"a clear", -1, clear});
  Pixels kept, fresh;
  SoftCanvas keptCanvas = Canvas(kept);
  RetainedCanvas retained(keptCanvas);
  retained.SetEnabled(true);
  auto drawRetained = [&] {
    retained.BeginFrame();
    for (const Step& s : frame) Put(retained, s);
    retained.EndFrame();
  };
  drawRetained();
  EXPECT_TRUE(retained.ChangedWhole()) << "the first frame has nothing to keep";
  frame[3].draw.x += 3;  // the light moves
  drawRetained();
  SoftCanvas freshCanvas = Canvas(fresh);
  for (const Step& s : frame) Put(freshCanvas, s);
  EXPECT_EQ(kept.p, fresh.p);
  ASSERT_FALSE(retained.ChangedWhole());
  int area = 0;
  for (const SoftCanvas::Box& b : retained.Changed()) area += (b.x1 - b.x0) * (b.y1 - b.y0);
  EXPECT_GT(area, 20 * 18);
  EXPECT_LT(area, 2 * 32 * 28) << "about the light's old and new place";
  drawRetained();
  EXPECT_FALSE(retained.ChangedWhole());
  EXPECT_TRUE(retained.Changed().empty());
  EXPECT_EQ(kept.p, fresh.p);
}

}  // namespace
}  // namespace nf

namespace nf {
namespace {

// Without a clear first, a frame is drawn over the last one: drawing part of
// it again would draw its translucent parts twice there.
TEST_F(RetainedCanvasTest, AFrameThatDoesNotStartAfreshIsDrawnWhole) {
  Pixels kept;
  SoftCanvas canvas = Canvas(kept);
  RetainedCanvas retained(canvas);
  retained.SetEnabled(true);
  for (int i = 0; i < 2; ++i) {
    retained.BeginFrame();
    for (const Step& s : Steps()) Put(retained, s);
    retained.EndFrame();
  }
  EXPECT_TRUE(retained.ChangedWhole());
}

}  // namespace
}  // namespace nf

namespace nf {
namespace {

// More labels in one frame than the canvas composes at once, and more long
// ones than the text cache keeps: a held frame still reads each label's own
// pixels, never those of a later label that took its place.
TEST(HeldFrameLabels, AFrameOfMoreLabelsThanTheCachesKeepDrawsEachOne) {
  // Every label on its own: a wrong image at any place shows.
  OffscreenTarget held(ScreenSize{540, 3000}), whole(ScreenSize{540, 3000});
  ASSERT_TRUE(held.Ok() && whole.Ok());
  held.HoldFrames(true);
  TextStyle style;
  style.pixelSize = 10;
  auto labels = [&](DrawContext& ctx, int first) {
    for (int i = 0; i < 160; ++i) {
      ctx.DrawText(std::to_string(first + i), {static_cast<float>(i % 8) * 60, static_cast<float>(i / 8) * 14, 60, 14}, style);
    }
  };
  auto longTexts = [&](DrawContext& ctx, int first) {  // past kMaxText: from the text cache
    for (int i = 0; i < 260; ++i) {
      const std::string text = "LABEL NUMBER " + std::to_string(first + i) + " OF A RATHER LONG LIST";
      ctx.DrawText(text, {0, 300 + static_cast<float>(i) * 10.5f, 540, 10}, style);
    }
  };
  // Either cache may be the first to run out, which then draws the frame
  // whole from there: each goes first in every other frame.
  auto drawFrame = [&](OffscreenTarget& target, int frame) {
    DrawContext& ctx = target.Context();
    ctx.Clear({0, 0, 0, 1});
    if (frame % 2 == 0) longTexts(ctx, frame * 1000);
    labels(ctx, frame * 1000);
    if (frame % 2 == 1) longTexts(ctx, frame * 1000);
    ctx.Flush();
  };
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    drawFrame(held, frame);
    drawFrame(whole, frame);
    const SDL_Surface* a = held.Surface();
    const SDL_Surface* b = whole.Surface();
    const std::size_t bytes = static_cast<std::size_t>(a->pitch) * a->h;
    EXPECT_EQ(std::memcmp(a->pixels, b->pixels, bytes), 0);
  }
}

}  // namespace
}  // namespace nf
