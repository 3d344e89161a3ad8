// The game's scenes by name and build index, and the game's lines of the run report.
#include "scenes/scene_table.hpp"

#include <array>
#include <string_view>

#include "flow/game_manager.hpp"
#include "leaderboard/leaderboard_panel.hpp"
#include "platform/component.hpp"
#include "platform/json_writer.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"
#include "progression/data_controller.hpp"
#include "progression/difficultylevel.hpp"
#include "progression/game_prefs.hpp"
#include "progression/items_manager.hpp"
#include "progression/shop_controller.hpp"
#include "progression/upgrade_controller.hpp"
#include "scenes/character_scene.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/upgrade_scene.hpp"
#include "services/service_registry.hpp"
#include "ui/coin_reward_panel.hpp"
#include "ui/ui_manager.hpp"

namespace nf {
namespace {

// Indexed by the numeric value of GameState, so the order here must match the enum's. A new state
// needs its name in the same place and a larger array length.
constexpr std::array<std::string_view, 8> kStateNames = {"Prepare", "Playing", "Revive", "Coin",
                                                         "Laser",   "Bomb",    "Missile", "GameOver"};

std::string_view StateName(GameState state) { return kStateNames[static_cast<std::size_t>(state)]; }

// Writes into the object that the caller has open and closes what it opens itself. The counts are
// static, so they are reported even when no GameManager exists.
void WriteCounts(JsonWriter& json) {
  const GameManager::PlayCounts& c = GameManager::counts;
  json.Field("games", c.gamesStarted)
      .Field("balls_spawned", c.ballsSpawned)
      .Field("coins_spawned", c.coinsSpawned)
      .Field("balls_destroyed", c.ballsDestroyed)
      .Field("bullets_fired", c.bulletsFired)
      .Field("items_collected", c.itemsCollected)
      .BeginArray("losses_per_game");
  // One number for each entry, in the order stored: losses of 2 and 0 give [2, 0]. The array stays
  // open from the chain above until EndArray below.
  for (const int losses : c.lossesPerGame) json.Value(losses);
  json.EndArray()
      .BeginObject("items_dropped")
      .Field("hidden_guns", c.hiddenGunsDropped)
      .Field("missile", c.missilesDropped)
      .Field("bomb", c.bombsDropped)
      .Field("laser", c.lasersDropped)
      .EndObject();
}

// A missing label leaves its key out, while an existing label with no text writes an empty string,
// so a reader can tell the two apart.
void WriteText(JsonWriter& json, std::string_view key, const UIText* label) {
  if (label) json.Field(key, label->text);
}

// Null counts as not shown. The hierarchy check also covers the parents, so an object that is
// active itself reports false under a parent that is switched off.
bool Shown(const SceneObject* object) { return object && object->ActiveInHierarchy(); }
bool Shown(const Component* component) { return component && component->Object().ActiveInHierarchy(); }

// Which screens a player sees, and what the HUD says.
void WriteScreens(JsonWriter& json) {
  // Without a UIManager both the "screens" and the "hud" objects are left out, not written as
  // false or empty.
  const UIManager* ui = UIManager::Instance;
  if (!ui) return;
  // The close button answers for the settings panel: it lies in the card that the slide clips
  // switch, so it stays true during the slide out and turns false when that ends.
  json.BeginObject("screens")
      .Field("gameplay", Shown(ui->gameplayUI))
      .Field("revive", Shown(ui->reviveUI))
      .Field("game_over", Shown(ui->gameOverUI))
      .Field("shop", Shown(ui->iteamShop))
      .Field("leaderboard", Shown(ui->leaderboardPanel))
      .Field("coin_reward", Shown(ui->rewardCoinsControl))
      .Field("settings_close", Shown(ui->closeSettingUIButton))
      .EndObject();
  // Values are the label texts as they stand, written as strings, whether or not the label is
  // visible at the moment.
  json.BeginObject("hud");
  WriteText(json, "score", ui->scoreTxt);
  WriteText(json, "coins", ui->coinsTxt);
  WriteText(json, "missiles", ui->missileTxt);
  WriteText(json, "bombs", ui->bombTxt);
  WriteText(json, "lasers", ui->laserTxt);
  WriteText(json, "best", ui->bestScoreTxt);
  WriteText(json, "daily_reward", ui->dailyRewardTxt);
  json.EndObject();
}

// Each object appears only when its controller is found in the world. The nesting keeps these
// "coins" apart from the balance of the same name at the top level.
void WriteShopLabels(World& world, JsonWriter& json) {
  if (const ShopController* shop = world.FindFirst<ShopController>()) {
    json.BeginObject("shop");
    WriteText(json, "coins", shop->coinTxt);
    json.EndObject();
  }
  if (const UpgradeController* upgrade = world.FindFirst<UpgradeController>()) {
    json.BeginObject("upgrade");
    WriteText(json, "coins", upgrade->coinTxt);
    WriteText(json, "ss_level", upgrade->SS_LevelTxt);
    WriteText(json, "bp_level", upgrade->BP_LevelTxt);
    WriteText(json, "ss_price", upgrade->SSUpgradePriceTxt);
    WriteText(json, "bp_price", upgrade->BPUpgradePriceTxt);
    json.EndObject();
  }
}

}  // namespace

// Only hands the build functions to the world; no scene is built here. Index 0 belongs to the
// scene that FirstSceneName returns, so the two must change together.
void RegisterScenes(World& world) {
  world.RegisterScene(kMainSceneName, 0, BuildMainScene);
  world.RegisterScene(kUpgradeSceneName, kUpgradeSceneIndex, BuildUpgradeScene);
  world.RegisterScene(kCharacterSceneName, kCharacterSceneIndex, BuildCharacterScene);
}

std::string FirstSceneName() { return kMainSceneName; }

// Expects an object to be open in `json` and adds its fields there. Each part that relies on an
// instance is guarded on its own, so a report taken without some of them is shorter but still
// complete in form.
void WriteGameReport(World& world, JsonWriter& json) {
  if (GameManager::Instance) json.Field("game_state", StateName(GameManager::Instance->GameState()));
  if (ServiceRegistry::Instance) {
    ScoreKeeper& score = ServiceRegistry::Instance->Score();
    json.Field("score", score.Score()).Field("best_score", score.BestScore());
    json.Field("coins", ServiceRegistry::Instance->Coins().Balance());
  }
  if (ItemsManager::Instance) {
    const ItemsManager& items = *ItemsManager::Instance;
    json.Field("missiles", items.Missiles()).Field("bombs", items.Bombs()).Field("lasers", items.Lasers());
  }
  // The upgrade levels are read only once a preference store is set, as kit::EnsureServices does.
  if (GamePrefs::store) {
    json.Field("ss_level", DataController::Get_SS_Level()).Field("bp_level", DataController::Get_BP_Level());
  }
  json.Field("difficulty", Difficultylevel::difficultyLvl);
  WriteCounts(json);
  WriteScreens(json);
  WriteShopLabels(world, json);
}

}  // namespace nf
