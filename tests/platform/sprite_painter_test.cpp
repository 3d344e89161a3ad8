// The painter's pixel blend: integer rounding must keep every channel within
// one step of straight-alpha "over" worked out in floating point; and shapes
// filled by rows give the pixels of the pixel-by-pixel way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/sprite.hpp"
#include "platform/sprite_painter.hpp"

namespace nf {
namespace {

using Pixel = std::array<std::uint8_t, 4>;

// "Over" exactly as a float computation gives it, rounded once at the end.
Pixel FloatOver(Pixel dst, Color c, float alpha) {
  const float sa = Clamp01(alpha);
  if (sa <= 0) return dst;
  const float da = dst[3] / 255.0f;
  const float oa = sa + da * (1 - sa);
  const float src[3] = {c.r, c.g, c.b};
  Pixel out{};
  for (int i = 0; i < 3; ++i) {
    const float v = (Clamp01(src[i]) * sa + (dst[i] / 255.0f) * da * (1 - sa)) / oa;
    out[i] = static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255.0f));
  }
  out[3] = static_cast<std::uint8_t>(std::lround(oa * 255.0f));
  return out;
}

Pixel PainterOver(Pixel dst, Color c, float alpha) {
  Sprite s;
  s.width = s.height = 1;
  s.rgba.assign(dst.begin(), dst.end());
  paint::BlendOver(s, 0, 0, c, alpha);
  return {s.rgba[0], s.rgba[1], s.rgba[2], s.rgba[3]};
}

TEST(SpritePainterBlend, IntegerOverStaysWithinOneStepOfFloatOver) {
  // Colours at the ends, on rounding ties, and out of range (clamped).
  const Color sources[] = {
      {0, 0, 0, 1},          {1, 1, 1, 1},           {0.5f, 0.25f, 0.75f, 1}, {127.5f / 255, 0.002f, 0.998f, 1},
      {1.3f, -0.2f, 0.6f, 1}, {0.1f, 0.9f, 0.33f, 1}, {0.86f, 0.35f, 0.55f, 1},
  };
  const float alphas[] = {0.0005f, 1.0f / 255, 0.01f, 0.2f, 0.5f, 0.55f, 0.9f, 0.999f, 1.0f, 1.5f};
  const Pixel backgrounds[] = {
      {0, 0, 0, 0},       {255, 255, 255, 0}, {0, 0, 0, 255},   {255, 255, 255, 255}, {200, 30, 90, 1},
      {12, 240, 128, 17}, {80, 80, 200, 128}, {255, 0, 0, 254}, {33, 66, 99, 200},
  };
  for (const Color& c : sources) {
    for (float alpha : alphas) {
      for (const Pixel& dst : backgrounds) {
        const Pixel want = FloatOver(dst, c, alpha), got = PainterOver(dst, c, alpha);
        for (int i = 0; i < 4; ++i) {
          ASSERT_LE(std::abs(want[i] - got[i]), 1)
              << "channel " << i << " colour (" << c.r << ", " << c.g << ", " << c.b << ") alpha " << alpha
              << " over (" << int(dst[0]) << ", " << int(dst[1]) << ", " << int(dst[2]) << ", " << int(dst[3])
              << ")";
        }
      }
    }
  }
}

TEST(SpritePainterBlend, NoAlphaLeavesThePixelAlone) {
  const Pixel dst{10, 20, 30, 40};
  for (float alpha : {0.0f, -1.0f, std::nanf("")}) {
    EXPECT_EQ(PainterOver(dst, {1, 1, 1, 1}, alpha), dst) << "alpha " << alpha;
  }
}


// Below a shape: nothing; one opaque colour; stripes of several alphas.
Sprite Background(int which) {
  constexpr int kW = 64, kH = 44;
  Sprite s;
  s.width = kW;
  s.height = kH;
  s.rgba.assign(static_cast<std::size_t>(kW) * kH * 4, 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const auto stripe = static_cast<std::uint8_t>((x / 5) % 3 * 120);
      const Pixel px = which == 1   ? Pixel{40, 90, 200, 255}
                       : which == 2 ? Pixel{static_cast<std::uint8_t>(x * 4), 128, 7, stripe}
                                    : Pixel{0, 0, 0, 0};
      std::copy(px.begin(), px.end(), &s.rgba[(static_cast<std::size_t>(y) * kW + x) * 4]);
    }
  }
  return s;
}

// `fill` and `reference` paint the same shape: for every paint over every
// background they must leave the same bytes.
template <typename Fill, typename Reference>
void ExpectSamePixels(Fill fill, Reference reference) {
  const paint::Paint paints[] = {
      Color{0.9f, 0.4f, 0.2f, 1},
      Color{0, 0, 0, 0.35f},
      paint::Paint::Vertical({1, 1, 1, 1}, {0.8f, 0.8f, 0.86f, 1}, 0, 40),
      paint::Paint::Vertical({1, 1, 1, 0.35f}, {1, 1, 1, 0.04f}, 6, 20),
      paint::Paint::Radial({1, 0.9f, 0.2f, 1}, {0.3f, 0.1f, 0, 0.6f}, {30, 20}, 25),
  };
  for (std::size_t i = 0; i < std::size(paints); ++i) {
    for (int below = 0; below < 3; ++below) {
      Sprite got = Background(below), want = Background(below);
      fill(got, paints[i]);
      reference(want, paints[i]);
      ASSERT_EQ(got.rgba, want.rgba) << "paint " << i << ", background " << below;
    }
  }
}

// A rounded rectangle the slow way: every pixel of its box covered by its
// own signed distance and blended on its own.
void ReferenceRoundedRect(Sprite& s, paint::PixelRect rect, float cornerRadius, const paint::Paint& paint) {
  const Vec2 half{rect.w * 0.5f, rect.h * 0.5f};
  const Vec2 center{rect.x + half.x, rect.y + half.y};
  const float r = Clamp(cornerRadius, 0.0f, std::min(half.x, half.y));
  const int x0 = std::max(0, static_cast<int>(std::floor(center.x - half.x - 1)));
  const int y0 = std::max(0, static_cast<int>(std::floor(center.y - half.y - 1)));
  const int x1 = std::min(s.width, static_cast<int>(std::ceil(center.x + half.x + 1)));
  const int y1 = std::min(s.height, static_cast<int>(std::ceil(center.y + half.y + 1)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Vec2 p{x + 0.5f, y + 0.5f};
      const Vec2 q{std::fabs(p.x - center.x) - (half.x - r), std::fabs(p.y - center.y) - (half.y - r)};
      const float d = q.x <= 0 && q.y <= 0 ? std::max(q.x, q.y) - r
                                           : Vec2{std::max(q.x, 0.0f), std::max(q.y, 0.0f)}.Length() +
                                                 std::min(std::max(q.x, q.y), 0.0f) - r;
      const float a = Clamp01(0.5f - d);
      if (a > 0) {
        const Color c = paint.At(p);
        paint::BlendOver(s, x, y, c, c.a * a);
      }
    }
  }
}

// Fully covered rows are filled without working out each pixel's coverage:
// the pixels must still be those of the slow way, bit for bit, for pills,
// square corners, fractional edges, edges past the image and every paint,
// over empty, opaque and mixed pixels.
TEST(SpritePainterShapes, RoundedRectsMatchThePixelByPixelWayExactly) {
  struct Shape {
    paint::PixelRect rect;
    float radius;
  };
  const Shape shapes[] = {
      {{4, 6, 50, 20}, 10},     {{3.3f, 2.7f, 41.6f, 30.2f}, 7.9f}, {{2, 2, 56, 22}, 11},  // pill: radius = h / 2
      {{5, 5, 30, 30}, 0},      {{5.5f, 4.25f, 20, 12}, 0.3f},       {{-9, -4, 60, 40}, 12},
      {{10, 10, 0.8f, 20}, 2},  {{1, 20, 58, 9.5f}, 40},
  };
  for (std::size_t i = 0; i < std::size(shapes); ++i) {
    SCOPED_TRACE(::testing::Message() << "shape " << i);
    const Shape& shape = shapes[i];
    ExpectSamePixels(
        [&](Sprite& s, const paint::Paint& p) { paint::FillRoundedRect(s, shape.rect, shape.radius, p); },
        [&](Sprite& s, const paint::Paint& p) { ReferenceRoundedRect(s, shape.rect, shape.radius, p); });
  }
}

// A polygon the slow way: the signed distance at every pixel of its box.
void ReferencePolygon(Sprite& s, std::span<const Vec2> v, const paint::Paint& paint) {
  Vec2 lo = v[0], hi = v[0];
  for (Vec2 p : v) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const Vec2 center = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
  const float left = center.x - half.x - 1, top = center.y - half.y - 1;
  const int x0 = std::max(0, static_cast<int>(std::floor(left)));
  const int y0 = std::max(0, static_cast<int>(std::floor(top)));
  const int x1 = std::min(s.width, static_cast<int>(std::ceil(left + 2 * (half.x + 1))));
  const int y1 = std::min(s.height, static_cast<int>(std::ceil(top + 2 * (half.y + 1))));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Vec2 p{x + 0.5f, y + 0.5f};
      const float a = Clamp01(0.5f - paint::PolygonDistance(v, p));
      if (a > 0) {
        const Color c = paint.At(p);
        paint::BlendOver(s, x, y, c, c.a * a);
      }
    }
  }
}

std::vector<Vec2> Star(Vec2 c, float outer, float inner, int tips) {
  std::vector<Vec2> v;
  for (int i = 0; i < 2 * tips; ++i) {
    const float angle = 3.14159265f * static_cast<float>(i) / static_cast<float>(tips);
    const float radius = i % 2 == 0 ? outer : inner;
    v.push_back({c.x + radius * std::sin(angle), c.y - radius * std::cos(angle)});
  }
  return v;
}

// Polygons are filled by rows too, skipping the pixels surely inside or
// outside: convex and star outlines, level and upright edges, a repeated
// point, a sliver and an outline past the image's edge.
TEST(SpritePainterShapes, PolygonsMatchThePixelByPixelWayExactly) {
  const std::vector<Vec2> polygons[] = {
      {{32, 2}, {60, 40}, {4, 40}},
      {{10, 4}, {50, 4}, {50, 40}, {10, 40}},
      {{20.3f, 3.1f}, {43.7f, 3.1f}, {58.2f, 15.5f}, {58.2f, 28.9f}, {43.7f, 41.2f}, {20.3f, 41.2f}, {5.8f, 28.9f},
       {5.8f, 15.5f}},
      Star({32, 22}, 20, 8, 5),
      Star({30.5f, 21.25f}, 19.3f, 12.1f, 12),
      Star({32.2f, 22.1f}, 26.4f, 26.4f, 20),  // forty points, as ellipses are drawn
      {{8, 8}, {8, 8}, {56, 12}, {30, 36}},
      {{2, 30}, {62, 31.5f}, {2, 32}},
      {{-10, -5}, {40, 10}, {70, 50}, {-4, 30}},
  };
  for (std::size_t i = 0; i < std::size(polygons); ++i) {
    SCOPED_TRACE(::testing::Message() << "polygon " << i);
    const std::span<const Vec2> v(polygons[i]);
    ExpectSamePixels([&](Sprite& s, const paint::Paint& p) { paint::FillPolygon(s, v, p); },
                     [&](Sprite& s, const paint::Paint& p) { ReferencePolygon(s, v, p); });
  }
}

// A capsule the slow way: the distance to its segment at every pixel of its box.
void ReferenceCapsule(Sprite& s, Vec2 a, Vec2 b, float radius, const paint::Paint& paint) {
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - radius - 1)));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - radius - 1)));
  const int x1 = std::min(s.width, static_cast<int>(std::ceil(std::max(a.x, b.x) + radius + 1)));
  const int y1 = std::min(s.height, static_cast<int>(std::ceil(std::max(a.y, b.y) + radius + 1)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Vec2 p{x + 0.5f, y + 0.5f};
      const float cover = Clamp01(0.5f - (paint::SegmentDistance(p, a, b) - radius));
      if (cover > 0) {
        const Color c = paint.At(p);
        paint::BlendOver(s, x, y, c, c.a * cover);
      }
    }
  }
}

// Capsules too: upright, level and slanted, a dot, one thinner than a pixel
// and one past the image's edge.
TEST(SpritePainterShapes, CapsulesMatchThePixelByPixelWayExactly) {
  struct Capsule {
    Vec2 a, b;
    float radius;
  };
  const Capsule capsules[] = {
      {{32, 8}, {32, 36}, 6},       {{8, 22}, {56, 22}, 9.5f},  {{10.3f, 35.2f}, {52.7f, 6.1f}, 5.25f},
      {{30, 20}, {30, 20}, 12},     {{5, 5}, {58, 40}, 0.4f},   {{-6, 30}, {40, 50}, 14},
      {{20, 10}, {20.002f, 34}, 3}, {{12, 18}, {50, 18.001f}, 7},
  };
  for (std::size_t i = 0; i < std::size(capsules); ++i) {
    SCOPED_TRACE(::testing::Message() << "capsule " << i);
    const Capsule& k = capsules[i];
    ExpectSamePixels([&](Sprite& s, const paint::Paint& p) { paint::FillCapsule(s, k.a, k.b, k.radius, p); },
                     [&](Sprite& s, const paint::Paint& p) { ReferenceCapsule(s, k.a, k.b, k.radius, p); });
  }
}

}  // namespace
}  // namespace nf
