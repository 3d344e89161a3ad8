// The main scene's screens: the HUD, the revive offer, the start and
// game-over screen with its settings panel and services bar, the coin reward,
// the item shop and the leaderboard, all wired to one UIManager.
#pragma once

namespace nf {

class Scene;
class UIManager;

// Object names that scripts and tests tap by.
namespace ui_names {
inline constexpr const char* kPlay = "PlayButton";
inline constexpr const char* kRestart = "RestartButton";
inline constexpr const char* kRevive = "ReviveButton";
inline constexpr const char* kSkip = "SkipButton";
inline constexpr const char* kSettings = "SettingsButton";
inline constexpr const char* kCloseSettings = "CloseSettingsButton";
inline constexpr const char* kShop = "ShopButton";
inline constexpr const char* kLeaderboard = "LeaderboardButton";
inline constexpr const char* kCharacter = "CharacterButton";
inline constexpr const char* kUpgrade = "UpgradeButton";
inline constexpr const char* kSoundOn = "SoundOnButton";
inline constexpr const char* kSoundOff = "SoundOffButton";
inline constexpr const char* kRate = "RateButton";
inline constexpr const char* kShare = "ShareButton";
inline constexpr const char* kDailyReward = "DailyRewardButton";
inline constexpr const char* kWatchAdForCoins = "WatchAdForCoinsButton";
inline constexpr const char* kWatchAdForMissile = "WatchAdForMissileButton";
inline constexpr const char* kWatchAdForBomb = "WatchAdForBombButton";
inline constexpr const char* kWatchAdForLaser = "WatchAdForLaserButton";
inline constexpr const char* kMissile = "MissileButton";
inline constexpr const char* kBomb = "BombButton";
inline constexpr const char* kLaser = "LaserButton";
}  // namespace ui_names

// Builds every screen and the UIManager that drives them; returns it.
UIManager& BuildMainUi(Scene& scene);

}  // namespace nf
