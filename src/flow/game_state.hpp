// The states of one game, as announced by GameManager::GameStateChanged.
// Coin to Missile name the reward of a rewarded video being watched.
#pragma once

namespace nf {

enum class GameState { Prepare = 0, Playing = 1, Revive = 2, Coin = 3, Laser = 4, Bomb = 5, Missile = 6, GameOver = 7 };

}  // namespace nf
