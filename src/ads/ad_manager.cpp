// AdManager's life with the registry, the start-up (banner, preloads), the
// interstitial schedule, rewarded readiness and showing, and the payout.
#include "ads/ad_manager.hpp"

#include <cassert>

#include "field/ball_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/world.hpp"
#include "progression/items_manager.hpp"
#include "services/house_ad_network.hpp"
#include "services/service_registry.hpp"
#include "ui/ui_manager.hpp"

namespace nf {

void AdManager::OnCreate() {
  assert(ServiceRegistry::Instance && "AdManager: the scene set-up must put it under the ServiceRegistry");
  registry_ = ServiceRegistry::Instance;
  registry_->AttachAds(*this, *this);
  BallController::rewardedVideoReady = [this] { return IsRewardedVideoAdReady(); };
}

void AdManager::OnDestroy() {
  if (registry_ && ServiceRegistry::Instance == registry_) registry_->DetachAds(*this);
  registry_ = nullptr;
  // The hook must not outlive the object it calls.
  BallController::rewardedVideoReady = nullptr;
}

void AdManager::OnEnable() {
  stateChanged_ = Subscription<GameState>(GameManager::GameStateChanged,
                                          [this](GameState state) { GameManager_GameStateChanged(state); });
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

AdNetworkClient& AdManager::Network(RewardedAdType type) const {
  return type == RewardedAdType::NETWORK_A ? static_cast<AdNetworkClient&>(registry_->AdNetworkA())
                                           : registry_->AdNetworkB();
}

AdNetworkClient& AdManager::Network(InterstitialAdType type) const {
  return type == InterstitialAdType::NETWORK_A ? static_cast<AdNetworkClient&>(registry_->AdNetworkA())
                                               : registry_->AdNetworkB();
}

void AdManager::StartBanner() {
  switch (bannerAdType) {
    case BannerAdType::NETWORK_A:
      registry_->AdNetworkA().StartBanner(showingBannerAdDelay);
      break;
    case BannerAdType::NETWORK_B:
      registry_->AdNetworkB().StartBanner(showingBannerAdDelay);
      break;
    case BannerAdType::NONE:
      break;
  }
}

// Only network B loads ahead; network A loads when it is asked.
void AdManager::Preload() {
  AdNetworkClient& networkB = registry_->AdNetworkB();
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

void AdManager::ShowRewardedVideoAd() { Network(readyAdType).PlayRewardedVideo(showingRewardedVideoAdDelay); }

void AdManager::OnRewardedVideoClosed(bool isFinishedVideo) {
  isRewarded = isFinishedVideo;
  isCalledback = true;
}

void AdManager::OnFrame() {
  if (!isCalledback) return;
  isCalledback = false;
  // Outside the main scene there is no game to pay into; the outcome lapses.
  if (!GameManager::Instance) return;
  PayOut(GameManager::Instance->GameState(), isRewarded);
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
  if (UIManager::Instance) UIManager::Instance->StartReward(rewardDelay, coins);
}

void AdManager::PayLaser() { ItemsManager::Instance->AddLaser(1); }
void AdManager::PayBomb() { ItemsManager::Instance->AddBomb(1); }
void AdManager::PayMissile() { ItemsManager::Instance->AddMissile(1); }

}  // namespace nf
