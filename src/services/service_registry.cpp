// The registry's singleton life and the making of the services.
#include "services/service_registry.hpp"

#include "platform/preference_store.hpp"
#include "platform/render_system.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"
#include "platform/world.hpp"
#include "services/save_notice.hpp"

namespace nf {

void ServiceRegistry::OnCreate() {
  if (Instance) {
    // A copy that arrived with a reloaded scene: the first registry keeps the
    // services and their state.
    Object().DestroyNow();
    return;
  }
  Instance = this;
  GetWorld().DontDestroyOnLoad(Object());
  MakeServices();
}

void ServiceRegistry::OnFrame() {
  if (score_) score_->Flush();
  // Without a worker the cues' clips are made one a frame once the first
  // frame is up: no cue can sound before the player's first touch.
  if (sound_ && GetWorld().Render().FramesDrawn() > 0) sound_->MakeAhead();
}

void ServiceRegistry::OnDestroy() {
  if (score_) score_->Flush();
  ads_ = nullptr;
  adListener_ = nullptr;
  if (Instance == this) Instance = nullptr;
}

void ServiceRegistry::AttachAds(AdManager& ads, RewardedVideoListener& listener) {
  assert(!ads_ && "ServiceRegistry: a second AdManager; only the registry's own child may attach");
  ads_ = &ads;
  adListener_ = &listener;
}

void ServiceRegistry::DetachAds(const AdManager& ads) {
  if (ads_ != &ads) return;
  ads_ = nullptr;
  adListener_ = nullptr;
}

void ServiceRegistry::MakeServices() {
  World& world = GetWorld();
  PreferenceStore& prefs = world.Prefs();
  coins_ = std::make_unique<CoinWallet>(prefs, coinSettings);
  score_ = std::make_unique<ScoreKeeper>(prefs);
  dailyReward_ = std::make_unique<DailyRewardClock>(prefs, dailyRewardSettings);
  sound_ = std::make_unique<SoundPlayer>(world, prefs);
  ShareService::Settings share = shareSettings;
  if (share.cacheFolder.empty()) share.cacheFolder = ShareService::CacheFolderBeside(prefs.Path());
  share_ = std::make_unique<ShareService>(world, share);
  characters_ = std::make_unique<CharacterRoster>(prefs, makeShipSkins ? makeShipSkins() : std::vector<ShipSkin>{});
  // Over the ad cards too: it tells of something the player must know. The
  // scene set-up's AdManager, whose object holds the networks and their cards,
  // is a child made before this one, so it draws below.
  SceneObject& notice = Object().GetScene().CreateObject("SaveNoticeHolder", &Object());
  notice.SetRunsWhilePaused(true);
  notice.AddComponent<SaveNotice>();
}

}  // namespace nf
