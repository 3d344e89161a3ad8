// The coin reward's schedule and its show: coins credited on a fixed pace,
// coin images flying along curved paths, the sunburst spun by frame swaps.
#include "ui/coin_reward_panel.hpp"

#include <charconv>

#include "platform/scene_object.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

// Summed frame times fall a hair short of a due time in floats; this much
// short still counts, so a coin does not come a frame late.
constexpr float kDueTolerance = 1e-4f;
constexpr float kSunburstFramesPerSecond = 24;
constexpr float kCoinStartSize = 120;
constexpr float kCoinEndSize = 72;
// Sideways swings of successive coins, so they fan out instead of queueing.
constexpr float kBends[] = {-220, 140, -90, 260, -170, 60, 200, -250};

Vec2 Bezier(Vec2 a, Vec2 control, Vec2 b, float t) {
  const float u = 1 - t;
  return a * (u * u) + control * (2 * u * t) + b * (t * t);
}

}  // namespace

void CoinRewardPanel::OnCreate() { flights_.assign(flyingCoins.size(), Flight{}); }

void CoinRewardPanel::Play(int coins) {
  PayRest();
  if (playing_) StopSequence(playing_);
  playing_ = StartSequence(Playing(coins));
}

Sequence CoinRewardPanel::Playing(int coins) {
  coinsLeft_ = coins > 0 ? coins : 0;
  credited_ = 0;
  if (sunburst) sunburst->SetActive(false);
  WriteAmount();
  // Coin number n of the reward is due at n x interval and Rewarded one
  // interval after the last: due times, not waits, so the pace holds at any
  // frame rate.
  float elapsed = 0;
  while (coinsLeft_ > 0) {
    while (coinsLeft_ > 0 && static_cast<float>(credited_) * kCoinInterval <= elapsed + kDueTolerance) CreditOne();
    if (coinsLeft_ == 0) break;
    co_await NextFrame();
    elapsed += GetWorld().time.Delta();
  }
  const float rewardedAt = static_cast<float>(credited_) * kCoinInterval;
  while (elapsed + kDueTolerance < rewardedAt) {
    co_await NextFrame();
    elapsed += GetWorld().time.Delta();
  }
  ServiceRegistry::Instance->Sound().Play(SoundCue::Rewarded);
  if (sunburst) sunburst->SetActive(true);
  sunburstTime_ = 0;
  co_await Seconds(kSunburstSeconds);
  Object().SetActive(false);
}

void CoinRewardPanel::CreditOne() {
  ServiceRegistry& services = *ServiceRegistry::Instance;
  services.Coins().Add(1);
  services.Sound().Play(SoundCue::Item);
  --coinsLeft_;
  ++credited_;
  WriteAmount();
  LaunchCoin();
}

void CoinRewardPanel::PayRest() {
  if (coinsLeft_ <= 0) return;
  ServiceRegistry::Instance->Coins().Add(coinsLeft_);
  credited_ += coinsLeft_;
  coinsLeft_ = 0;
}

void CoinRewardPanel::OnDisable() {
  PayRest();
  for (UIRect* coin : flyingCoins) coin->Object().SetActive(false);
  for (Flight& flight : flights_) flight.t = 1;
}

void CoinRewardPanel::WriteAmount() {
  if (!amountTxt) return;
  char text[16] = {'+'};
  const char* end = std::to_chars(text + 1, text + sizeof text, credited_).ptr;
  amountTxt->text.assign(text, static_cast<std::size_t>(end - text));
}

void CoinRewardPanel::LaunchCoin() {
  if (!coinSource || !coinTarget) return;
  for (std::size_t i = 0; i < flights_.size(); ++i) {
    if (flights_[i].t < 1) continue;
    flights_[i].t = 0;
    flights_[i].bend = {kBends[launched_++ % std::size(kBends)], 120};
    UIRect& coin = *flyingCoins[i];
    coin.Object().SetActive(true);
    coin.sizeDelta = {kCoinStartSize, kCoinStartSize};
    coin.SetScreenPosition(coinSource->ScreenPosition());
    return;
  }
  // Every image is in the air: this coin is credited without one.
}

void CoinRewardPanel::MoveCoins(float dt) {
  if (!coinSource || !coinTarget) return;
  const Vec2 from = coinSource->ScreenPosition();
  const Vec2 to = coinTarget->ScreenPosition();
  const float scale = coinTarget->ScaleFactor();
  for (std::size_t i = 0; i < flights_.size(); ++i) {
    Flight& flight = flights_[i];
    if (flight.t >= 1) continue;
    UIRect& coin = *flyingCoins[i];
    flight.t = Clamp01(flight.t + dt / kFlightSeconds);
    if (flight.t >= 1) {
      coin.Object().SetActive(false);
      continue;
    }
    // Slow out of the pile, quick into the counter.
    const float e = flight.t * flight.t;
    const Vec2 control = (from + to) * 0.5f + flight.bend * scale;
    coin.SetScreenPosition(Bezier(from, control, to, e));
    const float size = Lerp(kCoinStartSize, kCoinEndSize, e);
    coin.sizeDelta = {size, size};
  }
}

void CoinRewardPanel::SpinSunburst(float dt) {
  if (!sunburst || !sunburstImage || sunburstFrames.empty() || !sunburst->ActiveSelf()) return;
  sunburstTime_ += dt;
  const auto frame = static_cast<std::size_t>(sunburstTime_ * kSunburstFramesPerSecond) % sunburstFrames.size();
  sunburstImage->sprite = sunburstFrames[frame];
}

void CoinRewardPanel::OnFrame() {
  const float dt = GetWorld().time.Delta();
  MoveCoins(dt);
  SpinSunburst(dt);
}

}  // namespace nf
