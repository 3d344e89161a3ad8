// Weapon stock: read from the store on every access, written at once.
#include "progression/items_manager.hpp"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "progression/game_prefs.hpp"

namespace nf {

void ItemsManager::OnCreate() {
  if (Instance) {
    // A copy that arrived with a reloaded scene: the first one keeps the stock.
    Object().DestroyNow();
    return;
  }
  Instance = this;
  GetWorld().DontDestroyOnLoad(Object());
}

void ItemsManager::OnDestroy() {
  // Only the end of the app destroys the surviving store; never leave a dangling Instance.
  if (Instance == this) Instance = nullptr;
}

void ItemsManager::OnStart() {
  PreferenceStore& prefs = GamePrefs::Get();
  // An existing key is never overwritten, also when it holds 0.
  if (!prefs.HasKey(PPK_MISSILE)) prefs.SetInt(PPK_MISSILE, initialMissiles);
  if (!prefs.HasKey(PPK_BOMB)) prefs.SetInt(PPK_BOMB, initialBombs);
  if (!prefs.HasKey(PPK_LASER)) prefs.SetInt(PPK_LASER, initialLasers);
}

namespace {

// Play never takes a stock below zero (a launch needs one in stock), so a
// negative stored stock is damage, shown and spent as none.
int Stock(std::string_view key) { return std::max(0, GamePrefs::Get().GetInt(key)); }

}  // namespace

int ItemsManager::Missiles() const { return Stock(PPK_MISSILE); }
int ItemsManager::Bombs() const { return Stock(PPK_BOMB); }
int ItemsManager::Lasers() const { return Stock(PPK_LASER); }

// Saturating: a full stock that takes one more stays full instead of
// wrapping round to a negative count.
void ItemsManager::Add(std::string_view key, int amount) {
  const std::int64_t sum = std::int64_t{Stock(key)} + amount;
  GamePrefs::Get().SetInt(key, static_cast<int>(std::clamp<std::int64_t>(sum, INT_MIN, INT_MAX)));
}

void ItemsManager::AddMissile(int amount) { Add(PPK_MISSILE, amount); }
void ItemsManager::AddBomb(int amount) { Add(PPK_BOMB, amount); }
void ItemsManager::AddLaser(int amount) { Add(PPK_LASER, amount); }

}  // namespace nf
