// The values entered for the main scene's AdManager.
#include "ads/ad_manager_setup.hpp"

#include "ads/ad_manager.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"

namespace nf {

AdManager& AddAdManager(SceneObject& registryObject) {
  SceneObject& object = registryObject.GetScene().CreateObject("AdManager", &registryObject);
  AdManager& ads = object.AddComponent<AdManager>();
  // The banner on network B, which also loads ahead; network A fills in.
  ads.bannerAdType = BannerAdType::NETWORK_B;
  // Every third lost game, never during play.
  ads.listShowInterstitialAdConfig = {
      {GameState::GameOver, 3, 0.2f, {InterstitialAdType::NETWORK_B, InterstitialAdType::NETWORK_A}},
  };
  ads.listRewardedAdType = {RewardedAdType::NETWORK_A, RewardedAdType::NETWORK_B};
  return ads;
}

}  // namespace nf
