// UIManager's button operations: weapons, play and restart, revive and skip,
// scene moves, panels, services, the rewards and the coin icon's world point.
#include <cassert>

#include "field/player_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/camera.hpp"
#include "platform/scene_object.hpp"
#include "platform/ui_rect.hpp"
#include "platform/world.hpp"
#include "services/service_registry.hpp"
#include "ui/coin_reward_panel.hpp"
#include "ui/toast.hpp"
#include "ui/ui_manager.hpp"

namespace nf {
namespace {

constexpr float kSceneMoveDelay = 0.5f;
constexpr float kDailyRewardDelay = 0.5f;
constexpr int kRewardStep = 5;

Vec3 ShipPosition() {
  const Vec3 p = PlayerController::Instance->GetTransform().Position();
  return {p.x, p.y, 0};
}

}  // namespace

void UIManager::MissileBtn() { GameManager::Instance->CreateMissile(ShipPosition()); }
void UIManager::BombBtn() { GameManager::Instance->CreateBomb(ShipPosition()); }
void UIManager::LaserBtn() { GameManager::Instance->CreateLaser(ShipPosition()); }

void UIManager::PlayBtn() {
  playBtn->SetActive(false);
  gameOverUI->SetActive(false);
  gameplayUI->SetActive(true);
  GameManager::Instance->PlayingGame();
}

void UIManager::RestartBtn(float delay) {
  // Set at the press, before the wait: the reloaded scene starts play at once.
  GameManager::isRestart = true;
  GameManager::Instance->LoadScene(GetWorld().ActiveSceneName(), delay);
}

void UIManager::ReviveBtn() {
  // Hiding the offer is what stops its countdown.
  reviveUI->SetActive(false);
  ShowRewardedVideo();
}

void UIManager::SkipBtn() { GameManager::Instance->GameOver(); }

void UIManager::UpgradeBtn() { GameManager::Instance->LoadScene("Upgrade", kSceneMoveDelay); }
void UIManager::CharacterBtn() { GameManager::Instance->LoadScene("Character", kSceneMoveDelay); }

void UIManager::SettingBtn() {
  settingUIAnim->Play(settingUI_Show.name);
  servicesUIAnim->Play(servicesUI_Hide.name);
  StartSequence(CRWaitAndEnableCloseSettingUIButton());
}

void UIManager::CloseSettingUIBtn() {
  settingUIAnim->Play(settingUI_Hide.name);
  servicesUIAnim->Play(servicesUI_Show.name);
  StartSequence(CRWaitAndDisableCloseSettingUIButton());
}

// The close button stays out of reach while the panel moves; with both waits
// running, whichever ends last decides.
Sequence UIManager::CRWaitAndEnableCloseSettingUIButton() {
  co_await Seconds(settingUI_Show.length);
  closeSettingUIButton->SetActive(true);
}

Sequence UIManager::CRWaitAndDisableCloseSettingUIButton() {
  co_await Seconds(settingUI_Hide.length);
  closeSettingUIButton->SetActive(false);
}

void UIManager::IteamShopOpenBtn() { iteamShop->SetActive(true); }
void UIManager::IteamShopCloseBtn() { iteamShop->SetActive(false); }

void UIManager::LeaderboardBtn() {
  LeaderboardView().SetActive(true);
  OpenLeaderboard();
}

void UIManager::ToggleSound() { ServiceRegistry::Instance->Sound().SwitchMute(); }
void UIManager::ShareSheetBtn() {
  ShareService& share = ServiceRegistry::Instance->Share();
  share.Share();
  // The desktop shows no share sheet: say where the picture went.
  toast->Show("Saved to " + share.ScreenshotPath());
}

void UIManager::RateAppBtn() {
  if (openUrl(ServiceRegistry::Instance->Share().settings.AppUrl)) toast->Show("Opened the store page");
}

void UIManager::DailyRewardBtn() {
  DailyRewardClock& clock = ServiceRegistry::Instance->DailyReward();
  clock.Restart();
  const int r = GetWorld().random.Range(clock.settings.MinReward, clock.settings.MaxReward + 1);
  // Rounded towards zero to a multiple of five, as integer division does.
  const int coins = r / kRewardStep * kRewardStep;
  StartSequence(RewardingCoins(kDailyRewardDelay, coins));
}

void UIManager::WatchAdForCoinsBtn() {
  GameManager::Instance->CoinGameState();
  watchAdForCoinsBtn->SetActive(false);
  ShowRewardedVideo();
}

void UIManager::WatchAdForLaserBtn() {
  GameManager::Instance->LaserGameState();
  ShowRewardedVideo();
}

void UIManager::WatchAdForBombBtn() {
  GameManager::Instance->BombGameState();
  ShowRewardedVideo();
}

void UIManager::WatchAdForMissileBtn() {
  GameManager::Instance->MissileGameState();
  ShowRewardedVideo();
}

void UIManager::StartReward(float delay, int coins) { StartSequence(RewardingCoins(delay, coins)); }

Sequence UIManager::RewardingCoins(float delay, int coins) {
  // Held here while the delay runs, so that a scene change in the meantime
  // pays the coins instead of dropping them (OnDestroy).
  coinsAwaitingPanel_ += coins;
  co_await Seconds(delay);
  coinsAwaitingPanel_ -= coins;
  rewardCoinsControl->Object().SetActive(true);
  rewardCoinsControl->Play(coins);
}

Vec2 UIManager::GetCoinImgWorldPos() const {
  const Camera* camera = GetWorld().MainCamera();
  assert(camera && "UIManager::GetCoinImgWorldPos: the scene has no main camera");
  const Vec2 screen = coinImgTrans->ScreenPosition();
  // Read at every call, so the point follows the icon when the window changes.
  return camera->ScreenToWorldPoint({screen.x, screen.y, coinImgTrans->GetTransform().Position().z}).xy();
}

}  // namespace nf
