// ShowAdConfig: one entry of the interstitial schedule, which game state is
// counted, how often an interstitial is due and which networks serve it.
#pragma once
#include <vector>

#include "ads/ad_network_types.hpp"
#include "flow/game_state.hpp"

namespace nf {

struct ShowAdConfig {
  GameState GameStateForShowingAd = GameState::GameOver;
  // Due on every this-many-th occurrence; 1, 0 or less makes every occurrence due.
  int GameStateCountForShowingAd = 3;
  float ShowingAdDelay = 0.2f;  // seconds between the counted change and the interstitial
  // Tried in order; the first ready one shows it.
  std::vector<InterstitialAdType> ListInterstitialAdType;
};

}  // namespace nf
