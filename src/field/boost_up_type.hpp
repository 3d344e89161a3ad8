// The three launchable weapons that the player spends from the stock.
#pragma once

namespace nf {

enum class BoostUpType { MISSILE = 0, BOMB = 1, LASER = 2 };

}  // namespace nf
