// The registry's singleton life and the making of the services.
#include "services/service_registry.hpp"

#include "platform/scene_object.hpp"
#include "platform/world.hpp"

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
}

void ServiceRegistry::OnDestroy() {
  if (score_) score_->Flush();
  if (Instance == this) Instance = nullptr;
}

void ServiceRegistry::MakeServices() {
  World& world = GetWorld();
  PreferenceStore& prefs = world.Prefs();
  coins_ = std::make_unique<CoinWallet>(prefs, coinSettings);
  score_ = std::make_unique<ScoreKeeper>(prefs);
  dailyReward_ = std::make_unique<DailyRewardClock>(prefs, dailyRewardSettings);
  sound_ = std::make_unique<SoundPlayer>(world, prefs);
  share_ = std::make_unique<ShareService>(world, shareSettings);
  characters_ = std::make_unique<CharacterRoster>(prefs);
}

}  // namespace nf
