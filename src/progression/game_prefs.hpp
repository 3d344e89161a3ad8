// The preference store that the game's static stores read and write. Set
// once by the scene set-up (and by the test fixture for each test world).
#pragma once
#include <cassert>

#include "platform/preference_store.hpp"

namespace nf {

struct GamePrefs {
  static inline PreferenceStore* store = nullptr;

  static PreferenceStore& Get() {
    assert(store && "GamePrefs: the scene set-up must hand over the preference store");
    return *store;
  }
};

}  // namespace nf
