// ServiceRegistry: the one way into the game services. A singleton on a root
// object that survives scene loads; it owns every service for the whole run.
#pragma once
#include <cassert>
#include <memory>
#include <vector>

#include "platform/component.hpp"
#include "services/character_roster.hpp"
#include "services/coin_wallet.hpp"
#include "services/daily_reward_clock.hpp"
#include "services/score_keeper.hpp"
#include "services/share_service.hpp"
#include "services/sound_player.hpp"

namespace nf {

class AdManager;
class RewardedVideoListener;

class ServiceRegistry : public Component {
 public:
  static inline ServiceRegistry* Instance = nullptr;
  // Between tests: every test world starts without a registry.
  static void ResetStatics() { Instance = nullptr; }

  // Editor-set values, handed to the services when they are made (in
  // OnCreate, after the scene's recipe has filled these).
  CoinWallet::Settings coinSettings;
  DailyRewardClock::Settings dailyRewardSettings;
  ShareService::Settings shareSettings;
  // Gives the ships the roster offers, in the order the character screen shows
  // them. Only the registry that keeps the services calls it: a reloaded
  // scene's copy takes nothing.
  std::vector<ShipSkin> (*makeShipSkins)() = nullptr;

  CoinWallet& Coins() { return *Made(coins_); }
  ScoreKeeper& Score() { return *Made(score_); }
  DailyRewardClock& DailyReward() { return *Made(dailyReward_); }
  SoundPlayer& Sound() { return *Made(sound_); }
  ShareService& Share() { return *Made(share_); }
  CharacterRoster& Characters() { return *Made(characters_); }

  // The game's ad orchestration. It reads the game's state and pays its
  // rewards, so it lives with the game (src/ads/) and the registry cannot
  // make it: the scene set-up puts it on a child of this object, and it
  // attaches itself here when created, typed twice: as the AdManager the game
  // calls, and as the listener the networks report to.
  AdManager& Ads() {
    assert(ads_ && "ServiceRegistry: no AdManager attached; the scene set-up must add one under the registry");
    return *ads_;
  }
  bool HasAds() const { return ads_ != nullptr; }
  RewardedVideoListener* AdListener() const { return adListener_; }
  void AttachAds(AdManager& ads, RewardedVideoListener& listener);
  void DetachAds(const AdManager& ads);

  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  template <typename T>
  static const std::unique_ptr<T>& Made(const std::unique_ptr<T>& service) {
    assert(service && "ServiceRegistry: services exist only on the registry that took Instance");
    return service;
  }
  void MakeServices();

  std::unique_ptr<CoinWallet> coins_;
  std::unique_ptr<ScoreKeeper> score_;
  std::unique_ptr<DailyRewardClock> dailyReward_;
  std::unique_ptr<SoundPlayer> sound_;
  std::unique_ptr<ShareService> share_;
  std::unique_ptr<CharacterRoster> characters_;
  // Owned by its scene object, a child of this one.
  AdManager* ads_ = nullptr;
  RewardedVideoListener* adListener_ = nullptr;
};

}  // namespace nf
