// The recipes of the main scene's template objects: balls, bullets, effects,
// coins, power-up items and the three weapons, with their looks and colliders.
#pragma once

namespace nf {

class GameManager;
class Scene;

// Sorting orders of the play field, back to front.
namespace draw_order {
inline constexpr int kItems = 5;
inline constexpr int kBullets = 8;
inline constexpr int kBalls = 10;
inline constexpr int kWeapons = 14;
inline constexpr int kShip = 20;
inline constexpr int kEffects = 30;
}  // namespace draw_order

// Makes every template object in `scene` and hands them to `game`.
void AddGameTemplates(Scene& scene, GameManager& game);

}  // namespace nf
