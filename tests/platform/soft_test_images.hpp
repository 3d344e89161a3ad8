// Pictures for tests of the software canvas: smooth, sparse and hard-edged
// ink, and the canvas image of a sprite.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/soft_canvas.hpp"
#include "platform/sprite.hpp"
#include "platform/sprite_painter.hpp"

namespace nf::testing {

inline SoftImage ImageOf(const Sprite& s) {
  SoftImage image;
  image.Assign(s.rgba.data(), s.width, s.height, s.width * 4);
  return image;
}

// A shaded ball, a ring with a hole, and translucent blocks with holes
// between, wide enough that a row's ink spans several 64-texel words.
inline std::vector<SpritePtr> TestSprites() {
  auto ball = Sprite::Make("Ball", 48, 48, {1, 1});
  paint::ShadedCircle(*ball, {24, 24}, 20, Color{0.8f, 0.3f, 0.2f, 1});
  auto ring = Sprite::Make("Ring", 64, 64, {1, 1});
  paint::StrokeRing(*ring, {32, 32}, 26, 4, Color{0.3f, 0.9f, 1, 1});
  auto blocks = Sprite::Make("Blocks", 77, 29, {1, 1});
  std::mt19937 random(5);
  for (int y = 0; y < blocks->height; ++y) {
    for (int x = 0; x < blocks->width; ++x) {
      if ((x / 4 + y / 3 + static_cast<int>(random() % 3)) % 3 != 0) continue;
      std::uint8_t* p = &blocks->rgba[(static_cast<std::size_t>(y) * blocks->width + x) * 4];
      p[0] = static_cast<std::uint8_t>(random()), p[1] = static_cast<std::uint8_t>(random());
      p[2] = static_cast<std::uint8_t>(random()), p[3] = static_cast<std::uint8_t>(60 + random() % 196);
    }
  }
  return {ball, ring, blocks};
}

}  // namespace nf::testing
