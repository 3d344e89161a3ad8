// The skin list and the stored selection.
#include "services/character_roster.hpp"

#include <cassert>
#include <utility>

#include "platform/preference_store.hpp"

namespace nf {

CharacterRoster::CharacterRoster(PreferenceStore& prefs, std::vector<ShipSkin> skins)
    : prefs_(prefs), skins_(std::move(skins)) {}

int CharacterRoster::Selected() const {
  const int stored = prefs_.GetInt(kSelectedKey, 0);
  // With three skins a stored 3 or -1 reads as 0, and the store keeps its value. An empty list
  // gives 0 too, which is no valid index.
  return stored >= 0 && stored < static_cast<int>(skins_.size()) ? stored : 0;
}

void CharacterRoster::Select(int index) {
  assert(index >= 0 && index < static_cast<int>(skins_.size()) && "CharacterRoster::Select: no such skin");
  // With NDEBUG the assert is gone; a bad index then leaves the stored choice as it was.
  if (index < 0 || index >= static_cast<int>(skins_.size())) return;
  prefs_.SetInt(kSelectedKey, index);
}

}  // namespace nf
