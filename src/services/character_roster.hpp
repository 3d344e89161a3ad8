// CharacterRoster: the ship skins the player can choose from and the stored
// choice, which the character selection scene sets.
#pragma once
#include <cassert>
#include <string_view>
#include <vector>

#include "services/ship_skin.hpp"

namespace nf {

class PreferenceStore;

class CharacterRoster {
 public:
  static constexpr std::string_view kSelectedKey = "SVC_SELECTED_SKIN";

  // The skins are the scene set-up's (their art is the game's, not the services').
  CharacterRoster(PreferenceStore& prefs, std::vector<ShipSkin> skins);

  const std::vector<ShipSkin>& Skins() const { return skins_; }
  // The stored index; 0 when nothing is stored or the stored value names no
  // skin (a store from a build with more skins).
  int Selected() const;
  void Select(int index);
  const ShipSkin& SelectedSkin() const {
    assert(!skins_.empty() && "CharacterRoster: the scene set-up hands the registry no ship skins");
    return skins_[static_cast<std::size_t>(Selected())];
  }

 private:
  PreferenceStore& prefs_;
  std::vector<ShipSkin> skins_;
};

}  // namespace nf
