// The software canvas's copies at an image's own size, images resampled
// once and kept by size, and sprites put down on whole pixels: each must
// give the pixels of the filtered draw it stands in for.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "drawn_world_fixture.hpp"
#include "soft_test_images.hpp"
#include "platform/camera.hpp"
#include "platform/draw_context.hpp"
#include "platform/headless/offscreen_target.hpp"
#include "platform/scene.hpp"
#include "platform/soft_canvas.hpp"
#include "platform/soft_resample_cache.hpp"
#include "platform/sprite_painter.hpp"
#include "platform/sprite_renderer.hpp"

namespace nf {
namespace {

// A frame with a colour ramp on it, so that every blend shows.
struct Frame {
  static constexpr int kW = 120, kH = 100;
  std::vector<std::uint8_t> px = std::vector<std::uint8_t>(kW * kH * 4);
  SoftCanvas canvas;

  explicit Frame(bool wide = true) {
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        std::uint8_t* p = &px[(static_cast<std::size_t>(y) * kW + x) * 4];
        p[0] = static_cast<std::uint8_t>(x * 2), p[1] = static_cast<std::uint8_t>(y * 2), p[2] = 90, p[3] = 255;
      }
    }
    canvas.Attach(px.data(), kW, kH, kW * 4);
    canvas.SetWideKernels(wide);
  }
};

using testing::ImageOf;
using testing::TestSprites;

Sprite Mirrored(const Sprite& s) {
  Sprite m = s;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const std::size_t from = (static_cast<std::size_t>(y) * s.width + (s.width - 1 - x)) * 4;
      std::copy_n(&s.rgba[from], 4, &m.rgba[(static_cast<std::size_t>(y) * s.width + x) * 4]);
    }
  }
  return m;
}

// How a draw is put down, apart from where.
struct Look {
  const char* name;
  SoftBlend blend;
  bool silhouette;
  float tint[4];
};

const Look kLooks[] = {
    {"plain", SoftBlend::Over, false, {1, 1, 1, 1}},
    {"tinted", SoftBlend::Over, false, {0.3f, 0.8f, 0.5f, 1}},
    {"translucent", SoftBlend::Over, false, {1, 0.6f, 0.9f, 0.45f}},
    {"light", SoftBlend::Add, false, {1, 0.9f, 0.4f, 0.7f}},
    {"silhouette", SoftBlend::Over, true, {1, 1, 1, 0.85f}},
};

SoftDraw DrawOf(const Look& look, const SoftImage& image) {
  SoftDraw d;
  d.srcW = static_cast<float>(image.Width());
  d.srcH = static_cast<float>(image.Height());
  d.blend = look.blend;
  d.silhouette = look.silhouette;
  std::copy(std::begin(look.tint), std::end(look.tint), d.tint);
  return d;
}

int Worst(const Frame& a, const Frame& b) {
  int worst = 0;
  for (std::size_t i = 0; i < a.px.size(); ++i) worst = std::max(worst, std::abs(a.px[i] - b.px[i]));
  return worst;
}

TEST(SoftCanvasCopyTest, CopiesAtOwnSizeMatchTheFilteredPathTexelForTexel) {
  // A mirrored draw at scale 1 on whole pixels samples every texel at its
  // centre through the filtered path; the copy of the mirrored image must
  // give the same bits, inside the frame, at its edges and through a clip.
  const struct {
    int x, y;
    bool clip;
  } places[] = {{10, 12, false}, {-9, -7, false}, {90, 80, false}, {30, 20, true}};
  for (const SpritePtr& sprite : TestSprites()) {
    const SoftImage image = ImageOf(*sprite), mirrored = ImageOf(Mirrored(*sprite));
    for (const Look& look : kLooks) {
      for (const auto& at : places) {
        for (bool wide : {true, false}) {
          SCOPED_TRACE(::testing::Message() << sprite->name << " " << look.name << " at " << at.x << "," << at.y
                                            << (at.clip ? " clipped" : "") << (wide ? " wide" : " narrow"));
          Frame copied(wide), filtered(wide);
          if (at.clip) {
            copied.canvas.SetClip(36, 25, 70, 60);
            filtered.canvas.SetClip(36, 25, 70, 60);
          }
          SoftDraw d = DrawOf(look, image);
          d.x = static_cast<float>(at.x), d.y = static_cast<float>(at.y);
          d.w = d.srcW, d.h = d.srcH;
          copied.canvas.DrawAt(mirrored, at.x, at.y, d);
          d.flipX = true;
          filtered.canvas.Draw(image, d);
          EXPECT_EQ(copied.px, filtered.px);
          EXPECT_NE(copied.px, Frame(wide).px) << "the draw left a mark";
        }
      }
    }
  }
}

TEST(SoftCanvasCopyTest, ResampledImagesCopiedLookLikeTheDrawTheyStandFor) {
  const struct {
    const char* name;
    int w, h;
    bool flipX, flipY;
  } sizes[] = {
      {"larger", 81, 70, false, false},  {"smaller", 33, 29, false, false},    {"a lower level", 10, 8, false, false},
      {"mirrored", 60, 52, true, false}, {"upside down", 41, 44, false, true}, {"stretched", 100, 17, false, false},
  };
  for (const SpritePtr& sprite : TestSprites()) {
    const SoftImage image = ImageOf(*sprite);
    for (const Look& look : kLooks) {
      for (const auto& size : sizes) {
        for (bool wide : {true, false}) {
          SCOPED_TRACE(::testing::Message()
                       << sprite->name << " " << look.name << " " << size.name << (wide ? " wide" : " narrow"));
          SoftImage resampled;
          SoftCanvas::Resample(image, size.w, size.h, size.flipX, size.flipY, look.blend, resampled, wide);
          ASSERT_EQ(resampled.Width(), size.w);
          ASSERT_EQ(resampled.Height(), size.h);
          Frame copied(wide), drawn(wide);
          SoftDraw d = DrawOf(look, image);
          d.x = 7, d.y = 9;
          d.w = static_cast<float>(size.w), d.h = static_cast<float>(size.h);
          d.flipX = size.flipX, d.flipY = size.flipY;
          drawn.canvas.Draw(image, d);
          copied.canvas.DrawAt(resampled, 7, 9, d);
          // The same samples put down the same way: equal, bar a rounding.
          EXPECT_LE(Worst(copied, drawn), 1);
          EXPECT_NE(drawn.px, Frame(wide).px) << "the draw left a mark";
        }
      }
    }
  }
}

TEST(SoftImageTest, AnIdChangesWithThePixelsAndIsNeverShared) {
  const SpritePtr ball = TestSprites()[0];
  SoftImage a, b;
  a.Assign(ball->rgba.data(), ball->width, ball->height, ball->width * 4);
  b.Assign(ball->rgba.data(), ball->width, ball->height, ball->width * 4);
  EXPECT_NE(a.Id(), b.Id()) << "the same pixels in two images";
  std::vector<std::uint64_t> seen{a.Id(), b.Id()};
  a.Assign(ball->rgba.data(), ball->width, ball->height, ball->width * 4);
  seen.push_back(a.Id());
  std::uint8_t* painted = b.Begin(8, 8);
  ASSERT_NE(painted, nullptr);
  seen.push_back(b.Id());
  painted[3] = 255;  // painted between Begin and Finish
  b.Finish();
  seen.push_back(b.Id());
  b.Clear();
  seen.push_back(b.Id());
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "an id came back";
}

// A row's ink as the canvas relies on it: first and one past the last
// texel with alpha, and the first of the widest runs without any between.
SoftImage::Span InkOf(const std::vector<std::uint8_t>& alpha) {
  const int n = static_cast<int>(alpha.size());
  SoftImage::Span span{n, 0, 0, 0};
  for (int x = 0; x < n; ++x) {
    if (alpha[static_cast<std::size_t>(x)] == 0) continue;
    span.first = std::min(span.first, x);
    span.last = x + 1;
  }
  for (int x = span.first; x < span.last;) {
    if (alpha[static_cast<std::size_t>(x)] != 0) {
      ++x;
      continue;
    }
    int end = x;
    while (alpha[static_cast<std::size_t>(end)] == 0) ++end;
    if (end - x > span.gapLast - span.gapFirst) span.gapFirst = x, span.gapLast = end;
    x = end;
  }
  return span;
}

TEST(SoftImageTest, RowInkSpansFollowTheInkAcrossWordsAndInRowsOfAnyWidth) {
  std::mt19937 random(11);
  // Widths about the 64-texel words and past the widest row kept as bits.
  for (int width : {1, 2, 5, 62, 63, 64, 127, 200, 4100}) {
    for (int density : {0, 3, 40, 97, 100}) {
      SCOPED_TRACE(::testing::Message() << width << " wide, " << density << "% ink");
      constexpr int kRows = 6;
      auto sprite = Sprite::Make("Ink", width, kRows, {1, 1});
      for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < width; ++x) {
          // Runs of ink and of nothing, so that gaps of every length turn up.
          const bool ink = static_cast<int>(random() % 100) < density || ((x / 7 + y) % 5 == 0 && density > 0);
          sprite->rgba[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = ink ? 200 : 0;
        }
      }
      SoftImage image;
      image.Assign(sprite->rgba.data(), width, kRows, width * 4, 1);
      const SoftImage::Level& l = image.LevelAt(0);
      for (int row = 0; row < kRows + 2; ++row) {
        // A bordered row repeats its edge texels, and the border rows their neighbours.
        const int y = std::clamp(row - 1, 0, kRows - 1);
        std::vector<std::uint8_t> alpha;
        for (int x = -1; x <= width; ++x) {
          alpha.push_back(sprite->rgba[(static_cast<std::size_t>(y) * width + std::clamp(x, 0, width - 1)) * 4 + 3]);
        }
        const SoftImage::Span want = InkOf(alpha), got = image.SpanAt(l, row);
        EXPECT_EQ(got.first, want.first) << "row " << row;
        EXPECT_EQ(got.last, want.last) << "row " << row;
        EXPECT_EQ(got.gapFirst, want.gapFirst) << "row " << row;
        EXPECT_EQ(got.gapLast, want.gapLast) << "row " << row;
      }
    }
  }
}

// ---------------------------------------------------------------- the cache

class ResampleCacheTest : public ::testing::Test {
 protected:
  SoftResampleCache cache;
  SoftImage ball = ImageOf(*TestSprites()[0]);
  SoftResampleCache::Request request{37, 37, false, false, SoftBlend::Over};

  // The same as a resample made on the spot.
  static bool SameImage(const SoftImage& got, const SoftImage& source, const SoftResampleCache::Request& r) {
    SoftImage want;
    SoftCanvas::Resample(source, r.width, r.height, r.flipX, r.flipY, r.blend, want);
    if (got.Width() != want.Width() || got.Height() != want.Height()) return false;
    for (int y = 0; y < want.Height() + 2; ++y) {
      const std::uint32_t* a = got.Row(got.LevelAt(0), y);
      const std::uint32_t* b = want.Row(want.LevelAt(0), y);
      if (!std::equal(a, a + want.Width() + 2, b)) return false;
    }
    return true;
  }
};

TEST_F(ResampleCacheTest, ASizeAskedForAgainIsMadeOnceThenServed) {
  EXPECT_EQ(cache.Get(ball, request), nullptr) << "a size seen once may never come back";
  const SoftImage* made = cache.Get(ball, request);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(SameImage(*made, ball, request));
  cache.NextFrame();
  EXPECT_EQ(cache.Get(ball, request), made);
  EXPECT_EQ(cache.Counts().builds, 1u);
  EXPECT_EQ(cache.Counts().hits, 1u);
  // Asked for once, then not again until two frames later: not kept.
  SoftResampleCache::Request rare = request;
  rare.width = 50;
  EXPECT_EQ(cache.Get(ball, rare), nullptr);
  cache.NextFrame();
  cache.NextFrame();
  EXPECT_EQ(cache.Get(ball, rare), nullptr);
}

TEST_F(ResampleCacheTest, AnotherSizeMirrorBlendOrPictureIsNeverServedStale) {
  ASSERT_EQ(cache.Get(ball, request), nullptr);
  const SoftImage* first = cache.Get(ball, request);
  ASSERT_NE(first, nullptr);
  const std::uint64_t firstId = first->Id();
  SoftResampleCache::Request other[4] = {request, request, request, request};
  other[0].width = 38;
  other[1].flipX = true;
  other[2].flipY = true;
  other[3].blend = SoftBlend::Add;
  for (const SoftResampleCache::Request& r : other) {
    SCOPED_TRACE(::testing::Message() << r.width << "x" << r.height << " flips " << r.flipX << r.flipY);
    EXPECT_EQ(cache.Get(ball, r), nullptr) << "a new key starts unseen";
    const SoftImage* made = cache.Get(ball, r);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(SameImage(*made, ball, r));
  }
  // New pixels in the same image: a new id, so the old copy is not found.
  const SpritePtr ring = TestSprites()[1];
  ball.Assign(ring->rgba.data(), ring->width, ring->height, ring->width * 4);
  EXPECT_EQ(cache.Get(ball, request), nullptr);
  const SoftImage* repainted = cache.Get(ball, request);
  ASSERT_NE(repainted, nullptr);
  EXPECT_TRUE(SameImage(*repainted, ball, request));
  cache.NextFrame();
  cache.NextFrame();
  EXPECT_EQ(cache.Get(ball, request), repainted) << "found again after frames";
  EXPECT_NE(repainted->Id(), firstId);
}

TEST_F(ResampleCacheTest, EntriesOnScreenAreKeptAndTheMemoryTakenAtFirstNeverGrows) {
  // More of the biggest images in one frame than there are slots for them:
  // the rest are declined, never an image drawn this frame taken over.
  ASSERT_EQ(cache.Get(ball, request), nullptr);
  const std::size_t texels = cache.Counts().texels;
  EXPECT_GT(texels, 0u) << "all room is taken at the first ask";
  constexpr int kSide = SoftResampleCache::kMaxSide;
  const SoftResampleCache::Request big{kSide, kSide - 3, false, false, SoftBlend::Over};
  const SpritePtr picture = TestSprites()[0];
  std::vector<SoftImage> sources(40);
  std::vector<const SoftImage*> made;
  for (SoftImage& s : sources) {
    s.Assign(picture->rgba.data(), 48, 48, 48 * 4);
    cache.Get(s, big);
    made.push_back(cache.Get(s, big));
  }
  const auto kept = std::count_if(made.begin(), made.end(), [](const SoftImage* p) { return p != nullptr; });
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, static_cast<long>(sources.size())) << "the biggest slots are few";
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (made[i]) {
      EXPECT_TRUE(SameImage(*made[i], sources[i], big)) << "an image drawn this frame was taken over: " << i;
    }
  }
  // A smaller image takes a slot of its own size, not one of the big ones.
  const SoftResampleCache::Request small{20, 14, false, false, SoftBlend::Over};
  cache.Get(sources[0], small);
  ASSERT_NE(cache.Get(sources[0], small), nullptr);
  for (std::size_t i = 0; i < made.size(); ++i) {
    if (made[i]) {
      EXPECT_TRUE(SameImage(*made[i], sources[i], big)) << i;
    }
  }
  // Two frames on, the old ones make room for the others.
  cache.NextFrame();
  cache.NextFrame();
  cache.Get(sources.back(), big);
  const SoftImage* late = cache.Get(sources.back(), big);
  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(SameImage(*late, sources.back(), big));
  EXPECT_EQ(cache.Counts().texels, texels) << "no memory beyond what was laid out";
  // Past the largest side nothing is kept at all.
  const SoftResampleCache::Request huge{kSide + 1, 10, false, false, SoftBlend::Over};
  cache.Get(ball, huge);
  EXPECT_EQ(cache.Get(ball, huge), nullptr);
}

// Sizes drawn for a moment and never again (a widening ring, a pop) must
// not walk through every slot: once an image has gone undrawn for longer
// than a second its slot is taken before memory no image has touched yet.
TEST_F(ResampleCacheTest, SizesThatComeAndGoReuseIdleSlotsBeforeFreshMemory) {
  constexpr int kFrames = 200;
  const std::uint64_t idle = SoftResampleCache::kIdleFrames;
  std::vector<SoftResampleCache::Request> asked;
  for (int f = 0; f < kFrames; ++f) {
    // Sides 17 to 32 all fall in one class, which has more slots than the idle time has frames.
    asked.push_back({17 + f % 16, 17 + (f / 16) % 16, false, false, SoftBlend::Over});
    cache.Get(ball, asked.back());
    ASSERT_NE(cache.Get(ball, asked.back()), nullptr) << "frame " << f;
    cache.NextFrame();
  }
  EXPECT_EQ(cache.Counts().builds, static_cast<std::size_t>(kFrames));
  EXPECT_LE(cache.Counts().slotsTouched, idle + 2) << "fresh memory was touched while old images sat idle";
  // An image drawn within the idle time is still there.
  const SoftResampleCache::Request& recent = asked[asked.size() - idle / 2];
  const std::size_t builds = cache.Counts().builds;
  const SoftImage* again = cache.Get(ball, recent);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(SameImage(*again, ball, recent));
  EXPECT_EQ(cache.Counts().builds, builds) << "served from its slot, not made again";
}

// ---------------------------------------------------------------- in a world

// A 120 x 160 screen with a camera of half-height 5: 16 pixels per unit.
class SteadySpriteTest : public testing::DrawnWorldFixture<120, 160> {
 protected:
  std::vector<SpriteRenderer*> sprites;

  void Build() {
    auto ball = Sprite::Make("Ball", 64, 64, {1.4f, 1.4f});
    paint::ShadedCircle(*ball, {32, 32}, 28, Color{1, 1, 1, 1});
    auto glow = Sprite::Make("Glow", 32, 32, {0.8f, 0.8f});
    paint::GlowDot(*glow, {16, 16}, 16, Color{1, 0.8f, 0.4f, 1});
    glow->additive = true;
    LoadScene([&](Scene& s) {
      SceneObject& cam = s.CreateObject("Main Camera");
      cam.AddComponent<Camera>().backgroundColor = Color::Rgb(0x102030);
      const struct {
        SpritePtr sprite;
        Vec2 at;
        float scale;
        Color color;
      } placed[] = {
          {ball, {-1.13f, 2.07f}, 0.83f, Color::Rgb(0xe04040)},
          {ball, {1.21f, 1.6f}, 0.61f, Color::Rgb(0x40c060)},  // overlaps the first
          {ball, {0.37f, -1.42f}, 1.17f, Color{0.4f, 0.5f, 1, 0.7f}},
          {glow, {-0.52f, -2.91f}, 1.33f, Color{1, 1, 1, 0.9f}},
      };
      for (const auto& p : placed) {
        SceneObject& o = s.CreateObject("Sprite");
        o.transform.SetPosition(p.at);
        o.transform.SetLocalScale({p.scale, p.scale, 1});
        SpriteRenderer& r = o.AddComponent<SpriteRenderer>(p.sprite, static_cast<int>(sprites.size()));
        r.color = p.color;
        sprites.push_back(&r);
      }
    });
  }

  // The frame as drawn now, and as a target with nothing kept draws it.
  void ExpectLikeAFreshDraw(const char* when) {
    SCOPED_TRACE(when);
    world->RequestDraw();
    Step();
    ASSERT_TRUE(target->ReadPixels(frame));
    OffscreenTarget fresh(*world);
    ASSERT_TRUE(fresh.Ok());
    fresh.DrawFrame(*world);
    Texture2D fromScratch{1, 1};
    ASSERT_TRUE(fresh.ReadPixels(fromScratch));
    EXPECT_EQ(fresh.Context().ResampledCopies(), 0u);
    EXPECT_TRUE(frame.Pixels() == fromScratch.Pixels());
  }
};

TEST_F(SteadySpriteTest, SpritesServedFromKeptImagesLookAsWhenDrawnAnew) {
  Build();
  for (const char* when : {"first frame", "second frame", "third frame"}) ExpectLikeAFreshDraw(when);
  const std::size_t copies = target->Context().ResampledCopies();
  EXPECT_GE(copies, sprites.size()) << "steady sprites came from kept images";

  // A new tint, a hit flash, a mirror and a shrink: each must show at once.
  sprites[0]->color = Color::Rgb(0x3060f0);
  sprites[1]->flash = {1, 1, 1, 0.85f};
  sprites[2]->flipX = true;
  sprites[3]->GetTransform().SetLocalScale({0.9f, 0.9f, 1});
  for (const char* when : {"changed", "changed, second frame", "changed, third frame"}) ExpectLikeAFreshDraw(when);
  EXPECT_GT(target->Context().ResampledCopies(), copies);
}

}  // namespace
}  // namespace nf
