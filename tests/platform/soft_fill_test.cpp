// The software canvas's translucent fill against the per-channel blend it
// stands for: the premultiplied colour plus what the alpha leaves of each
// channel below, for every alpha and over any pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/soft_canvas.hpp"

namespace nf {
namespace {

std::uint8_t Expected(std::uint8_t below, std::uint8_t colour, unsigned alpha) {
  const unsigned premultiplied = alpha == 255 ? colour : (colour * alpha + 127) / 255;
  const unsigned keep = 256 - alpha - (alpha >> 7);
  return static_cast<std::uint8_t>(std::min(255u, premultiplied + ((below * keep) >> 8)));
}

// Seven pixels a row: the four-at-a-time part and the rest both run.
TEST(SoftFillTest, ATranslucentFillBlendsEveryChannelAsThePlainFormula) {
  constexpr int kW = 7, kH = 3;
  std::mt19937 random(11);
  std::uniform_int_distribution<int> byte(0, 255);
  for (unsigned alpha = 1; alpha < 255; ++alpha) {
    std::vector<std::uint8_t> px(kW * kH * 4);
    for (std::uint8_t& v : px) v = static_cast<std::uint8_t>(byte(random));
    const std::vector<std::uint8_t> before = px;
    const std::uint8_t colour[3] = {static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
                                    static_cast<std::uint8_t>(byte(random))};
    const float rgba[4] = {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, alpha / 255.0f};
    SoftCanvas canvas;
    canvas.Attach(px.data(), kW, kH, kW * 4);
    canvas.Fill(0, 0, kW, kH, rgba, true);
    for (std::size_t i = 0; i < px.size(); ++i) {
      const int channel = static_cast<int>(i % 4);
      const std::uint8_t c = channel == 3 ? 255 : colour[channel];
      ASSERT_EQ(px[i], Expected(before[i], c, alpha)) << "alpha " << alpha << ", byte " << i;
    }
  }
}

}  // namespace
}  // namespace nf
