// The parts of the main scene's UI, each built by its own file and wired to
// the one UIManager; BuildMainUi puts them together in drawing order.
#pragma once

namespace nf {
class Scene;
class SceneObject;
class UIManager;
}  // namespace nf

namespace nf::main_ui {

// gameplayUI: the score and the weapon buttons with their stock.
void BuildHud(Scene& scene, UIManager& ui);
// The coin balance with its icon, top right, over every screen.
void BuildCoinCounter(Scene& scene, UIManager& ui);
// reviveUI: the offer to continue, its emptying cover, revive and skip.
void BuildReviveOffer(Scene& scene, UIManager& ui);
// The game-over screen's own elements inside the menu: the screenshot, the
// final and best scores, restart, share, the daily reward and free coins.
void BuildGameOverParts(Scene& scene, SceneObject& menu, UIManager& ui);
// The watch-a-video buttons for one more missile, bomb or laser, with the
// second set of stock labels; on the start and the game-over screen.
void BuildFreeWeapons(Scene& scene, SceneObject& menu, UIManager& ui);
// The services bar and the settings panel, each sliding by its two clips.
void BuildServicesBar(Scene& scene, SceneObject& menu, UIManager& ui);
void BuildSettingsPanel(Scene& scene, SceneObject& menu, UIManager& ui);
// The coin reward panel, inactive until a reward plays.
void BuildCoinReward(Scene& scene, UIManager& ui);
// The item shop and the leaderboard view, each on a layer of its own.
void BuildItemShop(Scene& scene, UIManager& ui);
void BuildLeaderboard(Scene& scene, UIManager& ui);
// The toast that tells what a tap has done, over everything.
void BuildToast(Scene& scene, UIManager& ui);

}  // namespace nf::main_ui
