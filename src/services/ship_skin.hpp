// ShipSkin: one look of the player's ship, a sprite and the collider outline
// that matches it.
#pragma once
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/sprite.hpp"

namespace nf {

struct ShipSkin {
  std::string name;
  SpritePtr sprite;
  // Convex, counter-clockwise, at most 8 points (the physics limit), in world
  // units around the sprite's pivot at scale 1.
  std::vector<Vec2> outline;
};

}  // namespace nf
