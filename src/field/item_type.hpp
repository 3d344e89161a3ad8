// The kinds of falling pickup item: coins from the spawner, and the four
// power-ups an exploding ball may leave behind.
#pragma once

namespace nf {

enum class ItemType { COIN = 0, HIDDEN_GUNS = 1, MISSILE = 2, BOMB = 3, LASER = 4 };

}  // namespace nf
