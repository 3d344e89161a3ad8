// A sprite: an RGBA image drawn by code at start-up, with its size in world
// units, so world bounds exist without any window.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.hpp"

namespace nf {

struct Sprite {
  std::string name;
  int width = 0;   // pixels
  int height = 0;  // pixels
  std::vector<std::uint8_t> rgba;  // row 0 is the top row
  Vec2 worldSize{1, 1};           // at scale 1
  Vec2 pivot{0.5f, 0.5f};         // 0..1 from the bottom left
  // Premultiplied-alpha additive glow (bullets, sparks) instead of plain blending.
  bool additive = false;

  static std::shared_ptr<Sprite> Make(std::string name, int width, int height, Vec2 worldSize) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->width = width;
    s->height = height;
    s->rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    s->worldSize = worldSize;
    return s;
  }
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace nf
