// AdManager: when interstitials and the banner are shown, whether a rewarded
// video can be shown, and what a finished one pays, by the game state.
#pragma once
#include <cassert>
#include <cstdint>
#include <optional>
#include <vector>

#include "ads/ad_network_client.hpp"
#include "ads/ad_network_types.hpp"
#include "ads/show_ad_config.hpp"
#include "flow/game_state.hpp"
#include "platform/component.hpp"
#include "platform/event.hpp"

namespace nf {

class HouseAdNetwork;
class ServiceRegistry;

// One of the registry's services: it sits on a child of the registry's object,
// survives loads with it and attaches itself to it when created (a copy that
// comes with a reloaded scene goes with the registry's copy before that).
// It makes the two house networks on children of its own object, so that
// their cards survive loads too and draw above every screen.
// While it lives, BallController asks it whether a revive can be offered.
class AdManager : public Component, public RewardedVideoListener {
 public:
  // Editor-set.
  BannerAdType bannerAdType = BannerAdType::NONE;
  float showingBannerAdDelay = 0.5f;
  std::vector<ShowAdConfig> listShowInterstitialAdConfig;
  float showingRewardedVideoAdDelay = 0.01f;
  std::vector<RewardedAdType> listRewardedAdType;
  int minRewardedCoins = 40;  // inclusive
  int maxRewardedCoins = 80;  // exclusive
  float rewardDelay = 0.5f;   // handed to the coin reward animation

  // Asks the networks of listRewardedAdType in order and remembers the first
  // that is ready for ShowRewardedVideoAd.
  bool IsRewardedVideoAdReady();
  // Plays on the remembered network without asking again.
  void ShowRewardedVideoAd();
  // The networks' report: only records it; the next frame step acts on it.
  void OnRewardedVideoClosed(bool isFinishedVideo) override;
  // Counts the changes that the interstitial schedule names.
  void GameManager_GameStateChanged(GameState obj);

  // The networks, made when this is created.
  HouseAdNetwork& NetworkA() const { return Made(networkA_); }
  HouseAdNetwork& NetworkB() const { return Made(networkB_); }
  // Both networks' fill: 1 always, 0 never, between the chance per request.
  void SetAdFill(float fill, std::uint32_t seed);

  // Run-time state, for the report and tests.
  const std::vector<int>& ShowAdCounts() const { return listShowAdCount; }
  RewardedAdType ReadyAdType() const { return readyAdType; }
  bool IsCalledback() const { return isCalledback; }
  bool IsRewarded() const { return isRewarded; }

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  static HouseAdNetwork& Made(HouseAdNetwork* network) {
    assert(network && "AdManager: the networks exist only once it is created");
    return *network;
  }
  void MakeNetworks();
  AdNetworkClient& Network(RewardedAdType type) const;
  AdNetworkClient& Network(InterstitialAdType type) const;
  void StartBanner();
  void Preload();
  void PayOut(GameState state, bool finished);
  void PayOutAfterSceneChange(std::optional<GameState> started, bool finished);
  void ContinueGame();
  void EndGame();
  void PayCoins();
  void PayLaser();
  void PayBomb();
  void PayMissile();

  // Run-time state, written only here.
  std::vector<int> listShowAdCount;
  RewardedAdType readyAdType = RewardedAdType::NETWORK_A;
  bool isCalledback = false;
  bool isRewarded = false;
  // What the video on screen was started for, and in which scene: a video
  // may close after the scene that started it is gone. Empty when no video
  // was started through ShowRewardedVideoAd since the last outcome.
  std::optional<GameState> videoState_;
  std::uint64_t videoSceneLoads_ = 0;

  ServiceRegistry* registry_ = nullptr;
  // Owned by their scene objects, children of this one.
  HouseAdNetwork* networkA_ = nullptr;
  HouseAdNetwork* networkB_ = nullptr;
  Subscription<GameState> stateChanged_;
};

}  // namespace nf
