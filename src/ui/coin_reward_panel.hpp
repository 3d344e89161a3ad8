// CoinRewardPanel: plays a coin reward. It credits the coins one at a time
// while coins fly to the counter, then shows a spinning sunburst and closes.
#pragma once
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/sequence.hpp"
#include "platform/sprite.hpp"

namespace nf {

class SceneObject;
class UIImage;
class UIRect;
class UIText;

class CoinRewardPanel : public Component {
 public:
  static constexpr float kCoinInterval = 0.07f;
  static constexpr float kSunburstSeconds = 3.0f;
  static constexpr float kFlightSeconds = 0.55f;

  // Recipe, for the eye only: the payment and its pace need none of them.
  UIRect* coinSource = nullptr;         // where the flying coins start
  UIRect* coinTarget = nullptr;         // where they land: the HUD coin icon
  std::vector<UIRect*> flyingCoins;     // coin images under the panel, inactive
  SceneObject* sunburst = nullptr;      // shown for the last part of the reward
  UIImage* sunburstImage = nullptr;
  std::vector<SpritePtr> sunburstFrames;  // one period of the rays, swapped to spin
  UIText* amountTxt = nullptr;          // "+" and the coins credited so far

  // Coins k = 0 .. coins - 1 go to the wallet at k x kCoinInterval, each with
  // the Item cue; Rewarded plays one interval after the last, the sunburst
  // shows for kSunburstSeconds and the panel deactivates its own object. The
  // caller activates the panel first. A reward still running is paid in full
  // at once before the new one starts.
  void Play(int coins);
  // Coins of the running reward not credited yet.
  int CoinsLeft() const { return coinsLeft_; }

  void OnCreate() override;
  void OnFrame() override;
  // Pays what is left at once: hiding the panel cuts the show short, never the reward.
  void OnDisable() override;

 private:
  struct Flight {
    float t = 1;  // 0..1 along the path; 1 is landed (the coin is free)
    Vec2 bend;    // the path's sideways swing, screen pixels at scale 1
  };

  Sequence Playing(int coins);
  void CreditOne();
  void PayRest();
  void LaunchCoin();
  void MoveCoins(float dt);
  void SpinSunburst(float dt);
  void WriteAmount();

  std::vector<Flight> flights_;
  SequenceHandle playing_;
  int coinsLeft_ = 0;
  int credited_ = 0;
  int launched_ = 0;
  float sunburstTime_ = 0;
};

}  // namespace nf
