// Puts the main scene's screens together. Roots are drawn in the order they
// are made: the HUD, the revive offer over it, the menu (start and game-over
// screen), the coin reward, the coin counter over all of those, then the
// shop and the leaderboard, which cover everything while they are open, and
// the toast, and the pause panel over all.
#include "scenes/main_ui.hpp"

#include "platform/scene.hpp"
#include "scenes/main_ui_kit.hpp"
#include "scenes/main_ui_parts.hpp"
#include "scenes/main_ui_pause.hpp"
#include "scenes/start_screen.hpp"
#include "ui/coin_reward_panel.hpp"
#include "ui/ui_manager.hpp"

namespace nf {
namespace {

// The menu: the start screen and, with its own elements shown, the
// game-over screen. Play hides the whole of it.
SceneObject& BuildMenu(Scene& scene, UIManager& ui) {
  SceneObject& menu = main_ui::Layer(scene, "GameOverUI");
  // Dims the field behind the menu and keeps taps off it.
  main_ui::Backdrop(scene, menu, {0.02f, 0.03f, 0.10f, 0.35f}, true);
  BuildStartScreen(scene, menu, ui);
  main_ui::BuildGameOverParts(scene, menu, ui);
  main_ui::BuildFreeWeapons(scene, menu, ui);
  main_ui::BuildServicesBar(scene, menu, ui);
  main_ui::BuildSettingsPanel(scene, menu, ui);
  ui.gameOverUI = &menu;
  return menu;
}

}  // namespace

UIManager& BuildMainUi(Scene& scene) {
  UIManager& ui = scene.CreateObject("UIManager").AddComponent<UIManager>();
  main_ui::BuildHud(scene, ui);
  main_ui::BuildReviveOffer(scene, ui);
  BuildMenu(scene, ui);
  main_ui::BuildCoinReward(scene, ui);
  main_ui::BuildCoinCounter(scene, ui);
  // The reward's coins fly into the counter, which is drawn over them.
  ui.rewardCoinsControl->coinTarget = ui.coinImgTrans;
  main_ui::BuildItemShop(scene, ui);
  main_ui::BuildLeaderboard(scene, ui);
  main_ui::BuildToast(scene, ui);
  main_ui::BuildPausePanel(scene, ui);
  return ui;
}

}  // namespace nf
