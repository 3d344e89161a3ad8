// UIManager: the one screen controller of the main scene. It keeps the HUD
// labels current, switches screens with the game state and carries every
// operation that the main scene's buttons call.
#pragma once
#include <functional>
#include <string>

#include "flow/game_state.hpp"
#include "platform/component.hpp"
#include "platform/event.hpp"
#include "platform/math.hpp"
#include "platform/sequence.hpp"
#include "platform/ui_animator.hpp"
#include "platform/url_opener.hpp"

namespace nf {

class CoinRewardPanel;
class LeaderboardPanel;
class SceneObject;
class Toast;
class UIButton;
class UIImage;
class UIRawImage;
class UIRect;
class UIText;

// Scene set-up (the main scene's UI recipe) fills every reference below; the
// component checks none of them.
class UIManager : public Component {
 public:
  static inline UIManager* Instance = nullptr;
  // The daily reward button's caption once the reward is due.
  static constexpr const char* kDailyRewardDue = "Grab";
  // Between tests.
  static void ResetStatics() { Instance = nullptr; }

  SceneObject* gameplayUI = nullptr;
  UIText* scoreTxt = nullptr;
  UIText* coinsTxt = nullptr;
  UIText* missileTxt = nullptr;
  UIText* bombTxt = nullptr;
  UIText* laserTxt = nullptr;
  SceneObject* reviveUI = nullptr;
  UIImage* reviveCoverImg = nullptr;
  SceneObject* gameOverUI = nullptr;
  UIText* bestScoreTxt = nullptr;
  SceneObject* gameName = nullptr;
  UIRawImage* shareImage = nullptr;
  UIButton* dailyRewardBtn = nullptr;
  UIText* dailyRewardTxt = nullptr;
  SceneObject* watchAdForCoinsBtn = nullptr;
  SceneObject* playBtn = nullptr;
  SceneObject* restartBtn = nullptr;
  SceneObject* shareBtn = nullptr;
  SceneObject* soundOnBtn = nullptr;
  SceneObject* soundOffBtn = nullptr;
  SceneObject* closeSettingUIButton = nullptr;
  LeaderboardPanel* leaderboardPanel = nullptr;
  UIAnimator* servicesUIAnim = nullptr;
  UIAnimator* settingUIAnim = nullptr;
  // Copies of the animators' clips: only their names and lengths are read.
  UIAnimator::AnimationClip servicesUI_Show;
  UIAnimator::AnimationClip servicesUI_Hide;
  UIAnimator::AnimationClip settingUI_Show;
  UIAnimator::AnimationClip settingUI_Hide;
  CoinRewardPanel* rewardCoinsControl = nullptr;
  UIRect* coinImgTrans = nullptr;
  UIText* missileTxt1 = nullptr;
  UIText* bombTxt1 = nullptr;
  UIText* laserTxt1 = nullptr;
  SceneObject* iteamShop = nullptr;
  // Beyond the design's references: the toast that tells what a tap did, and
  // the whole seconds left on the revive offer.
  Toast* toast = nullptr;
  UIText* reviveSecondsTxt = nullptr;

  // The store page opener of the rate button; tests replace it so that no
  // browser opens.
  std::function<bool(const std::string&)> openUrl = OpenUrl;

  // State reactions, the game-over screen and the revive countdown.
  void GameManager_GameStateChanged(GameState state);
  void ShowGameOverUI();
  Sequence ReviveCountDown();
  void UpdateMuteButtons();
  void PlayButtonSound();

  // Weapon launches from the ship's position.
  void MissileBtn();
  void BombBtn();
  void LaserBtn();

  // Game.
  void PlayBtn();
  void RestartBtn(float delay);
  void ReviveBtn();
  void SkipBtn();

  // Scene moves.
  void UpgradeBtn();
  void CharacterBtn();

  // Panels.
  void SettingBtn();
  void CloseSettingUIBtn();
  void IteamShopOpenBtn();
  void IteamShopCloseBtn();
  void LeaderboardBtn();
  Sequence CRWaitAndEnableCloseSettingUIButton();
  Sequence CRWaitAndDisableCloseSettingUIButton();

  // Services.
  void ToggleSound();
  void ShareSheetBtn();
  void RateAppBtn();

  // Rewards.
  void DailyRewardBtn();
  void WatchAdForCoinsBtn();
  void WatchAdForLaserBtn();
  void WatchAdForBombBtn();
  void WatchAdForMissileBtn();
  void StartReward(float delay, int coins);
  Sequence RewardingCoins(float delay, int coins);
  // Where the HUD coin icon lies in the world, for coins flying to it.
  Vec2 GetCoinImgWorldPos() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnStart() override;
  void OnFrame() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void HideAtStartUp();
  void WriteStockLabels();
  void WriteDailyReward();
  // A rise in a weapon's stock while a video for that weapon plays is the
  // video paying out: the toast says so.
  void ToastFreeWeapons();
  void ShowSecondsLeft(float secondsLeft, int& shown);
  // Rewarded videos go through these two, so the rest of the component does
  // not depend on how the advertising service is reached.
  bool RewardedVideoReady() const;
  void ShowRewardedVideo();
  // The same for the leaderboard view.
  SceneObject& LeaderboardView() const;
  void OpenLeaderboard();

  Subscription<GameState> stateChanged_;
  // Coins of rewards waiting out their delay; paid at once if the scene goes
  // first, so that a restart never swallows a claimed reward.
  int coinsAwaitingPanel_ = 0;
  // The stock of missiles, bombs and lasers at the last refresh.
  int lastStock_[3] = {-1, -1, -1};
};

}  // namespace nf
