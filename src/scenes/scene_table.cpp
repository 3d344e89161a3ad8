// The game's scenes by name and build index, and the game's lines of the run report.
#include "scenes/scene_table.hpp"

#include <array>
#include <string_view>

#include "flow/game_manager.hpp"
#include "platform/json_writer.hpp"
#include "platform/world.hpp"
#include "progression/data_controller.hpp"
#include "progression/difficultylevel.hpp"
#include "progression/game_prefs.hpp"
#include "progression/items_manager.hpp"
#include "scenes/character_scene.hpp"
#include "scenes/main_scene.hpp"
#include "scenes/upgrade_scene.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

constexpr std::array<std::string_view, 8> kStateNames = {"Prepare", "Playing", "Revive", "Coin",
                                                         "Laser",   "Bomb",    "Missile", "GameOver"};

std::string_view StateName(GameState state) { return kStateNames[static_cast<std::size_t>(state)]; }

void WriteCounts(JsonWriter& json) {
  const GameManager::PlayCounts& c = GameManager::counts;
  json.Field("games", c.gamesStarted)
      .Field("balls_spawned", c.ballsSpawned)
      .Field("coins_spawned", c.coinsSpawned)
      .Field("balls_destroyed", c.ballsDestroyed)
      .Field("bullets_fired", c.bulletsFired)
      .Field("items_collected", c.itemsCollected)
      .BeginObject("items_dropped")
      .Field("hidden_guns", c.hiddenGunsDropped)
      .Field("missile", c.missilesDropped)
      .Field("bomb", c.bombsDropped)
      .Field("laser", c.lasersDropped)
      .EndObject();
}

}  // namespace

void RegisterScenes(World& world) {
  world.RegisterScene(kMainSceneName, 0, BuildMainScene);
  world.RegisterScene(kUpgradeSceneName, kUpgradeSceneIndex, BuildUpgradeScene);
  world.RegisterScene(kCharacterSceneName, kCharacterSceneIndex, BuildCharacterScene);
}

std::string FirstSceneName() { return kMainSceneName; }

void WriteGameReport(World& /*world*/, JsonWriter& json) {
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
  if (GamePrefs::store) {
    json.Field("ss_level", DataController::Get_SS_Level()).Field("bp_level", DataController::Get_BP_Level());
  }
  json.Field("difficulty", Difficultylevel::difficultyLvl);
  WriteCounts(json);
}

}  // namespace nf
