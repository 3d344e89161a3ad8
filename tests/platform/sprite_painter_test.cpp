// The painter's pixel blend: integer rounding must keep every channel within
// one step of straight-alpha "over" worked out in floating point.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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

}  // namespace
}  // namespace nf
