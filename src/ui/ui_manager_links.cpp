// Where UIManager reaches the rewarded videos and the leaderboard view: the
// one place that knows how those services are got at.
#include "ads/ad_manager.hpp"
#include "leaderboard/leaderboard_panel.hpp"
#include "platform/scene_object.hpp"
#include "services/service_registry.hpp"
#include "ui/ui_manager.hpp"

namespace nf {

bool UIManager::RewardedVideoReady() const { return ServiceRegistry::Instance->Ads().IsRewardedVideoAdReady(); }
void UIManager::ShowRewardedVideo() { ServiceRegistry::Instance->Ads().ShowRewardedVideoAd(); }

SceneObject& UIManager::LeaderboardView() const { return leaderboardPanel->Object(); }
void UIManager::OpenLeaderboard() { leaderboardPanel->Show(); }

}  // namespace nf
