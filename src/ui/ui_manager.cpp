// UIManager's own life and the screens it drives by itself: start-up, the
// per-frame refresh of the labels, the reactions to the game state, the
// game-over screen and the revive countdown.
#include "ui/ui_manager.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "field/item_controller.hpp"
#include "flow/game_manager.hpp"
#include "platform/scene_object.hpp"
#include "platform/texture.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_raw_image.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"
#include "progression/items_manager.hpp"
#include "services/service_registry.hpp"
#include "ui/coin_reward_panel.hpp"
#include "ui/toast.hpp"

namespace nf {
namespace {

constexpr float kGameOverDelay = 0.5f;
// Summed frame times fall a hair short of the countdown's length in floats;
// this much short still counts as the end, so the game does not end a frame late.
constexpr float kCountdownTolerance = 1e-4f;

// Writes into the label's own buffer: the texts are short enough for the
// string's small buffer, so a steady frame allocates nothing.
class LabelWriter {
 public:
  LabelWriter& Text(std::string_view text) {
    for (char c : text) Put(c);
    return *this;
  }
  LabelWriter& Number(int value) {
    const auto result = std::to_chars(end_, buffer_ + sizeof buffer_, value);
    end_ = result.ptr;
    return *this;
  }
  // Minutes and seconds of a clock face: "5:56:08", never "5:56:8".
  LabelWriter& TwoDigits(int value) {
    if (value >= 0 && value < 10) Put('0');
    return Number(value);
  }
  void Into(UIText& label) const { label.text.assign(buffer_, static_cast<std::size_t>(end_ - buffer_)); }

 private:
  void Put(char c) {
    if (end_ < buffer_ + sizeof buffer_) *end_++ = c;
  }
  char buffer_[32];
  char* end_ = buffer_;
};

void WriteNumber(UIText& label, int value) { LabelWriter().Number(value).Into(label); }

void Show(SceneObject* object, bool shown) { object->SetActive(shown); }

}  // namespace

void UIManager::OnCreate() {
  if (Instance && Instance != this) Instance->Object().DestroyNow();
  Instance = this;
  RegisterMethod("ShowGameOverUI", &UIManager::ShowGameOverUI);
  // Coins collected on the field fly to the HUD icon for as long as this screen lives.
  ItemController::coinTargetWorldPos = [this] { return GetCoinImgWorldPos(); };
}

void UIManager::OnDestroy() {
  if (coinsAwaitingPanel_ > 0 && ServiceRegistry::Instance) {
    ServiceRegistry::Instance->Coins().Add(coinsAwaitingPanel_);
    coinsAwaitingPanel_ = 0;
  }
  if (Instance != this) return;
  Instance = nullptr;
  ItemController::coinTargetWorldPos = nullptr;
}

void UIManager::OnEnable() {
  stateChanged_ = GameManager::SubscribeGameStateChanged<&UIManager::GameManager_GameStateChanged>(*this);
}

void UIManager::OnDisable() { stateChanged_.Release(); }

void UIManager::OnStart() { HideAtStartUp(); }

void UIManager::HideAtStartUp() {
  if (!GameManager::isRestart) {
    SceneObject* const hidden[] = {
        gameplayUI,
        reviveUI,
        &rewardCoinsControl->Object(),
        &shareImage->Object(),
        &bestScoreTxt->Object(),
        restartBtn,
        watchAdForCoinsBtn,
        &dailyRewardBtn->Object(),
        shareBtn,
    };
    for (SceneObject* object : hidden) Show(object, false);
  }
  Show(&LeaderboardView(), false);
  Show(closeSettingUIButton, false);
}

void UIManager::OnFrame() {
  UpdateMuteButtons();
  ServiceRegistry& services = *ServiceRegistry::Instance;
  WriteNumber(*scoreTxt, services.Score().Score());
  LabelWriter().Text("Best: ").Number(services.Score().BestScore()).Into(*bestScoreTxt);
  WriteNumber(*coinsTxt, services.Coins().Balance());
  WriteStockLabels();
  WriteDailyReward();
  ToastFreeWeapons();
}

void UIManager::ToastFreeWeapons() {
  struct FreeWeapon {
    GameState watching;
    int (ItemsManager::*count)() const;
    const char* message;
  };
  static constexpr FreeWeapon kWeapons[] = {
      {GameState::Missile, &ItemsManager::Missiles, "FREE MISSILE! +1"},
      {GameState::Bomb, &ItemsManager::Bombs, "FREE BOMB! +1"},
      {GameState::Laser, &ItemsManager::Lasers, "FREE LASER! +1"},
  };
  const ItemsManager& stock = *ItemsManager::Instance;
  const GameState state = GameManager::Instance->GameState();
  for (std::size_t i = 0; i < std::size(kWeapons); ++i) {
    const FreeWeapon& weapon = kWeapons[i];
    const int now = (stock.*weapon.count)();
    if (state == weapon.watching && lastStock_[i] >= 0 && now > lastStock_[i]) toast->Show(weapon.message);
    lastStock_[i] = now;
  }
}

void UIManager::UpdateMuteButtons() {
  const bool muted = ServiceRegistry::Instance->Sound().Muted();
  Show(soundOnBtn, !muted);
  Show(soundOffBtn, muted);
}

void UIManager::WriteStockLabels() {
  const ItemsManager& stock = *ItemsManager::Instance;
  struct StockLabel {
    UIText* UIManager::*label;
    int (ItemsManager::*count)() const;
  };
  static constexpr StockLabel kLabels[] = {
      {&UIManager::missileTxt, &ItemsManager::Missiles}, {&UIManager::bombTxt, &ItemsManager::Bombs},
      {&UIManager::laserTxt, &ItemsManager::Lasers},     {&UIManager::missileTxt1, &ItemsManager::Missiles},
      {&UIManager::bombTxt1, &ItemsManager::Bombs},      {&UIManager::laserTxt1, &ItemsManager::Lasers},
  };
  for (const StockLabel& entry : kLabels) WriteNumber(*(this->*entry.label), (stock.*entry.count)());
}

void UIManager::WriteDailyReward() {
  DailyRewardClock& clock = ServiceRegistry::Instance->DailyReward();
  if (clock.IsRewardDue()) {
    dailyRewardTxt->text.assign(kDailyRewardDue);
    dailyRewardBtn->interactable = true;
    return;
  }
  const RewardTimeLeft left = clock.TimeLeft();
  // The hours of the clock face: whole days of a longer wait are not shown.
  LabelWriter()
      .Number(left.hours % 24)
      .Text(":")
      .TwoDigits(left.minutes)
      .Text(":")
      .TwoDigits(left.seconds)
      .Into(*dailyRewardTxt);
  dailyRewardBtn->interactable = false;
}

void UIManager::GameManager_GameStateChanged(GameState state) {
  switch (state) {
    case GameState::Playing:
      Show(gameplayUI, true);
      Show(gameOverUI, false);
      Show(reviveUI, false);
      Show(&rewardCoinsControl->Object(), false);
      break;
    case GameState::Revive:
      Show(reviveUI, true);
      StartSequence(ReviveCountDown());
      break;
    case GameState::GameOver:
      // By name, as the screen's design asks: nothing changes in this frame.
      Invoke("ShowGameOverUI", kGameOverDelay);
      break;
    default:
      break;
  }
}

void UIManager::ShowGameOverUI() {
  Show(gameplayUI, false);
  Show(reviveUI, false);
  Show(&rewardCoinsControl->Object(), false);
  Show(gameOverUI, true);
  Show(&bestScoreTxt->Object(), true);
  Show(gameName, false);
  Show(&shareImage->Object(), true);
  shareImage->texture = GameManager::Instance->LoadedScrenshot();
  Show(playBtn, false);
  Show(restartBtn, true);
  Show(&dailyRewardBtn->Object(), true);
  // Asked once: the button stays as it is while the screen is up.
  Show(watchAdForCoinsBtn, RewardedVideoReady());
  Show(shareBtn, true);
}

void UIManager::ShowSecondsLeft(float secondsLeft, int& shown) {
  const int seconds = std::max(0, static_cast<int>(std::ceil(secondsLeft - kCountdownTolerance)));
  if (seconds == shown) return;
  shown = seconds;
  WriteNumber(*reviveSecondsTxt, seconds);
  // One tick as each whole second begins; none as the last one runs out.
  if (seconds > 0) ServiceRegistry::Instance->Sound().Play(SoundCue::Tick);
}

Sequence UIManager::ReviveCountDown() {
  float t = 0;
  int secondsShown = -1;
  for (;;) {
    // Read at every step: the game's tunable may change while the offer is up.
    const float T = GameManager::Instance->reviveCountDownTime;
    if (t + kCountdownTolerance >= T) {
      Show(reviveUI, false);
      GameManager::Instance->GameOver();
      co_return;
    }
    // The revive button hides the offer: that alone ends the countdown.
    if (!reviveUI->ActiveInHierarchy()) co_return;
    t += GetWorld().time.Delta();
    reviveCoverImg->SetFillAmount(Clamp01(1 - t / T));
    ShowSecondsLeft(T - t, secondsShown);
    co_await NextFrame();
  }
}

void UIManager::PlayButtonSound() { ServiceRegistry::Instance->Sound().Play(SoundCue::Button); }

}  // namespace nf
