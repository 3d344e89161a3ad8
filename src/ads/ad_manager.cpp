// AdManager's life with the registry, the start-up (banner, preloads), the
// interstitial schedule, rewarded readiness and showing, and the payout.
#include "ads/ad_manager.hpp"

#include <cassert>
#include <utility>

#include "ads/house_ad_network.hpp"
#include "field/ball_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "progression/items_manager.hpp"
#include "services/service_registry.hpp"
#include "ui/ui_manager.hpp"

namespace nf {

void AdManager::OnCreate() {
  assert(ServiceRegistry::Instance && "AdManager: the scene set-up must put it under the ServiceRegistry");
  registry_ = ServiceRegistry::Instance;
  registry_->AttachAds(*this, *this);
  MakeNetworks();
  BallController::rewardedVideoReady = [this] { return IsRewardedVideoAdReady(); };
}

void AdManager::OnDestroy() {
  if (registry_ && ServiceRegistry::Instance == registry_) registry_->DetachAds(*this);
  registry_ = nullptr;
  // The hook must not outlive the object it calls.
  BallController::rewardedVideoReady = nullptr;
}

void AdManager::OnEnable() {
  stateChanged_ = GameManager::SubscribeGameStateChanged<&AdManager::GameManager_GameStateChanged>(*this);
}

void AdManager::OnDisable() { stateChanged_.Release(); }

// Once per app run: the object survives every later load.
void AdManager::OnStart() {
  listShowAdCount.clear();
  for (const ShowAdConfig& entry : listShowInterstitialAdConfig) {
    listShowAdCount.push_back(entry.GameStateCountForShowingAd);
  }
  StartBanner();
  Preload();
}

void AdManager::MakeNetworks() {
  Scene& scene = Object().GetScene();
  networkA_ = &scene.CreateObject("AdNetworkA", &Object()).AddComponent<HouseAdNetwork>(HouseAdNetwork::Brand::A);
  networkB_ = &scene.CreateObject("AdNetworkB", &Object()).AddComponent<HouseAdNetwork>(HouseAdNetwork::Brand::B);
}

void AdManager::SetAdFill(float fill, std::uint32_t seed) {
  NetworkA().SetFill(fill, seed);
  NetworkB().SetFill(fill, seed);
}

AdNetworkClient& AdManager::Network(RewardedAdType type) const {
  return type == RewardedAdType::NETWORK_A ? NetworkA() : NetworkB();
}

AdNetworkClient& AdManager::Network(InterstitialAdType type) const {
  return type == InterstitialAdType::NETWORK_A ? NetworkA() : NetworkB();
}

void AdManager::StartBanner() {
  switch (bannerAdType) {
    case BannerAdType::NETWORK_A:
      NetworkA().StartBanner(showingBannerAdDelay);
      break;
    case BannerAdType::NETWORK_B:
      NetworkB().StartBanner(showingBannerAdDelay);
      break;
    case BannerAdType::NONE:
      break;
  }
}

// Only network B loads ahead; network A loads when it is asked.
void AdManager::Preload() {
  AdNetworkClient& networkB = NetworkB();
  for (const ShowAdConfig& entry : listShowInterstitialAdConfig) {
    for (InterstitialAdType type : entry.ListInterstitialAdType) {
      if (type == InterstitialAdType::NETWORK_B) networkB.PreloadInterstitial();
    }
  }
  for (RewardedAdType type : listRewardedAdType) {
    if (type == RewardedAdType::NETWORK_B) networkB.PreloadRewardedVideo();
  }
}

void AdManager::GameManager_GameStateChanged(GameState obj) {
  for (std::size_t i = 0; i < listShowAdCount.size(); ++i) {
    const ShowAdConfig& entry = listShowInterstitialAdConfig[i];
    if (entry.GameStateForShowingAd != obj) continue;
    if (--listShowAdCount[i] > 0) continue;
    // Due: the count starts over whether or not a network can serve it.
    listShowAdCount[i] = entry.GameStateCountForShowingAd;
    for (InterstitialAdType type : entry.ListInterstitialAdType) {
      AdNetworkClient& network = Network(type);
      if (!network.InterstitialReady()) continue;
      network.PlayInterstitial(entry.ShowingAdDelay);
      break;
    }
  }
}

bool AdManager::IsRewardedVideoAdReady() {
  for (RewardedAdType type : listRewardedAdType) {
    if (Network(type).RewardedVideoReady()) {
      readyAdType = type;
      return true;
    }
  }
  return false;
}

void AdManager::ShowRewardedVideoAd() {
  videoState_.reset();
  if (GameManager::Instance) videoState_ = GameManager::Instance->GameState();
  videoSceneLoads_ = GetWorld().SceneLoads();
  Network(readyAdType).PlayRewardedVideo(showingRewardedVideoAdDelay);
}

void AdManager::OnRewardedVideoClosed(bool isFinishedVideo) {
  isRewarded = isFinishedVideo;
  isCalledback = true;
}

void AdManager::OnFrame() {
  if (!isCalledback) return;
  isCalledback = false;
  const std::optional<GameState> started = std::exchange(videoState_, std::nullopt);
  const bool sceneChanged = started && GetWorld().SceneLoads() != videoSceneLoads_;
  if (!GameManager::Instance || sceneChanged) {
    PayOutAfterSceneChange(started, isRewarded);
    return;
  }
  PayOut(GameManager::Instance->GameState(), isRewarded);
}

// The player left the scene while the video played (UPGRADE tapped just
// before a free-weapon video). The game state that named the reward went with
// that scene, so the state the video was started for decides. A stock or
// coins are stored values and are paid at once wherever the player is now; a
// revive has no game left to continue, and a new controller must not take it.
void AdManager::PayOutAfterSceneChange(std::optional<GameState> started, bool finished) {
  if (!started || *started == GameState::Revive) return;
  PayOut(*started, finished);
}

void AdManager::PayOut(GameState state, bool finished) {
  struct Payout {
    GameState state;
    void (AdManager::*finished)();
    void (AdManager::*unfinished)();
  };
  // Any state not listed drops the outcome; so does an unfinished reward video.
  static constexpr Payout kPayouts[] = {
      {GameState::Revive, &AdManager::ContinueGame, &AdManager::EndGame},
      {GameState::Coin, &AdManager::PayCoins, nullptr},
      {GameState::Laser, &AdManager::PayLaser, nullptr},
      {GameState::Bomb, &AdManager::PayBomb, nullptr},
      {GameState::Missile, &AdManager::PayMissile, nullptr},
  };
  for (const Payout& payout : kPayouts) {
    if (payout.state != state) continue;
    if (auto action = finished ? payout.finished : payout.unfinished) (this->*action)();
    return;
  }
}

void AdManager::ContinueGame() { GameManager::Instance->SetContinueGame(); }
void AdManager::EndGame() { GameManager::Instance->GameOver(); }

void AdManager::PayCoins() {
  int coins = GetWorld().random.Range(minRewardedCoins, maxRewardedCoins);
  coins = (coins / 5) * 5;
  // Without the main screen there is no reward panel to count them in.
  if (UIManager::Instance) {
    UIManager::Instance->StartReward(rewardDelay, coins);
  } else {
    registry_->Coins().Add(coins);
  }
}

void AdManager::PayLaser() { ItemsManager::Instance->AddLaser(1); }
void AdManager::PayBomb() { ItemsManager::Instance->AddBomb(1); }
void AdManager::PayMissile() { ItemsManager::Instance->AddMissile(1); }

}  // namespace nf
