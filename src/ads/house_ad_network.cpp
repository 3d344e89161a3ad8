// The house network's behaviour: fill by request, loading, the banner, and the
// shows of the two cards with the rewarded video's one report.
#include "ads/house_ad_network.hpp"

#include "platform/scene_object.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

// Summed frame times miss a whole length by a rounding step; without this the
// video would run one frame long.
constexpr float kTimeTolerance = 1e-4f;

// SplitMix32's finaliser: neighbouring seeds give unrelated streams.
std::uint32_t Scramble(std::uint32_t z) {
  z = (z ^ (z >> 16)) * 0x85ebca6bu;
  z = (z ^ (z >> 13)) * 0xc2b2ae35u;
  return z ^ (z >> 16);
}

}  // namespace

void HouseAdNetwork::OnCreate() {
  SetFill(settings.fill, settings.seed);
  BuildWidgets();
}

void HouseAdNetwork::SetFill(float fill, std::uint32_t seed) {
  settings.fill = fill;
  settings.seed = seed;
  drawState_ = Scramble(seed * 2u + static_cast<std::uint32_t>(brand_) + 1u);
}

float HouseAdNetwork::NextDraw() {
  drawState_ += 0x9e3779b9u;
  // 24 bits: every result is exactly a float in [0, 1).
  return static_cast<float>(Scramble(drawState_) >> 8) * (1.0f / 16777216.0f);
}

bool HouseAdNetwork::Request() {
  // Always and never draw nothing, so their runs are the same whatever the seed.
  if (settings.fill >= 1) return true;
  if (!(settings.fill > 0)) return false;
  return NextDraw() < settings.fill;
}

void HouseAdNetwork::PreloadInterstitial() {
  if (!interstitialLoaded_) interstitialLoaded_ = Request();
}

void HouseAdNetwork::PreloadRewardedVideo() {
  if (!rewardedLoaded_) rewardedLoaded_ = Request();
}

// An unfilled ad is asked for again at the next question, one request each.
bool HouseAdNetwork::InterstitialReady() {
  PreloadInterstitial();
  return interstitialLoaded_;
}

bool HouseAdNetwork::RewardedVideoReady() {
  PreloadRewardedVideo();
  return rewardedLoaded_;
}

bool HouseAdNetwork::BannerShown() const { return banner_ && banner_->ActiveSelf(); }
bool HouseAdNetwork::InterstitialShown() const { return interstitial_.root && interstitial_.root->ActiveSelf(); }
bool HouseAdNetwork::RewardedVideoShown() const { return rewarded_.root && rewarded_.root->ActiveSelf(); }

void HouseAdNetwork::StartBanner(float delay) {
  if (bannerStarted_) return;
  bannerStarted_ = true;
  StartSequence(ShowingBanner(delay));
}

Sequence HouseAdNetwork::ShowingBanner(float delay) {
  co_await Seconds(delay);
  while (!Request()) co_await Seconds(settings.bannerRetryDelay);
  banner_->SetActive(true);
}

// A show without a question first loads on the spot, as a house network can.
void HouseAdNetwork::PlayInterstitial(float delay) {
  // Nothing to show: the interstitial is skipped; nobody waits for it.
  if (!InterstitialReady()) return;
  interstitialLoaded_ = false;
  StopSequence(interstitialRun_);
  interstitialRun_ = StartSequence(ShowingInterstitial(delay));
}

Sequence HouseAdNetwork::ShowingInterstitial(float delay) {
  co_await Seconds(delay);
  Present(interstitial_);
  interstitial_.close->Object().SetActive(false);
  const float wait = settings.interstitialCloseDelay;
  for (float waited = 0; waited + kTimeTolerance < wait; waited += GetWorld().time.Delta()) {
    WriteCountdown(*interstitial_.status, "Close in ", wait - waited);
    co_await NextFrame();
  }
  interstitial_.status->text.clear();
  interstitial_.close->Object().SetActive(true);
}

void HouseAdNetwork::CloseInterstitial() {
  StopSequence(interstitialRun_);
  Dismiss(interstitial_);
}

void HouseAdNetwork::PlayRewardedVideo(float delay) {
  if (rewardedUnderWay_) return;
  if (!RewardedVideoReady()) {
    Report(false);
    return;
  }
  rewardedLoaded_ = false;
  rewardedUnderWay_ = true;
  rewardedRun_ = StartSequence(ShowingRewardedVideo(delay));
}

Sequence HouseAdNetwork::ShowingRewardedVideo(float delay) {
  co_await Seconds(delay);
  Present(rewarded_);
  const float length = settings.rewardedVideoLength;
  for (float watched = 0; watched + kTimeTolerance < length; watched += GetWorld().time.Delta()) {
    rewarded_.progress->SetFillAmount(watched / length);
    WriteCountdown(*rewarded_.status, "Reward in ", length - watched);
    co_await NextFrame();
  }
  EndRewardedVideo(true);
}

void HouseAdNetwork::EndRewardedVideo(bool finished) {
  if (!rewardedUnderWay_) return;
  rewardedUnderWay_ = false;
  // From the close button the show is cut short; from the show itself this
  // only flags its last step, which completes.
  StopSequence(rewardedRun_);
  Dismiss(rewarded_);
  Report(finished);
}

void HouseAdNetwork::Report(bool finished) {
  if (!ServiceRegistry::Instance) return;
  if (RewardedVideoListener* listener = ServiceRegistry::Instance->AdListener()) {
    listener->OnRewardedVideoClosed(finished);
  }
}

}  // namespace nf
