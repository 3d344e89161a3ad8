// The two full-screen panels that other parts of the game build: the item
// shop and the leaderboard view, each on a layer of its own above the menu.
#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "scenes/leaderboard_view.hpp"
#include "scenes/main_ui_kit.hpp"
#include "scenes/main_ui_parts.hpp"
#include "scenes/shop_panel.hpp"
#include "ui/ui_manager.hpp"

namespace nf::main_ui {

void BuildItemShop(Scene& scene, UIManager& ui) {
  SceneObject& layer = Layer(scene, "ItemShopLayer");
  SceneObject& panel = BuildItemShopPanel(scene, layer);
  ui.iteamShop = &panel;
  OnClick(ShopCloseButton(panel), ui, &UIManager::IteamShopCloseBtn);
}

void BuildLeaderboard(Scene& scene, UIManager& ui) {
  SceneObject& layer = Layer(scene, "LeaderboardLayer");
  ui.leaderboardPanel = &BuildLeaderboardPanel(scene, layer);
}

}  // namespace nf::main_ui
