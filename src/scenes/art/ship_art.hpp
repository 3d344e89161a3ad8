// The ship skins' sprites, drawn by code, and their collider outlines.
#pragma once
#include <vector>

#include "services/ship_skin.hpp"

namespace nf {

// A ship is about a sixth of the play field's width across.
inline constexpr float kShipWorldSize = 1.6f;

// Arrow, delta wing, saucer and twin hull, in that order.
std::vector<ShipSkin> MakeShipSkins();

}  // namespace nf
