// UpgradeController: the upgrade screen. Raises the shooting-speed and the
// bullet-power level one step at a time, at a price that doubles per level.
#pragma once
#include <cstdint>

#include "platform/component.hpp"
#include "platform/event.hpp"

namespace nf {

class UIButton;
class UIText;

class UpgradeController : public Component {
 public:
  // The purchases stop here; the buttons do not look at the level.
  static constexpr int kMaxLevel = 50;

  // Until the screen starts: the base price, paid at level 1. From then on:
  // the price of the next purchase. 64-bit, since base x 2^(level - 1) passes
  // the 32-bit range from level 30 on; a doubling past the range saturates.
  std::int64_t SSUpgradePrice = 5;
  std::int64_t BPUpgradePrice = 5;
  UIText* coinTxt = nullptr;
  UIText* SS_LevelTxt = nullptr;
  UIText* BP_LevelTxt = nullptr;
  UIText* SSUpgradePriceTxt = nullptr;
  UIText* BPUpgradePriceTxt = nullptr;
  UIButton* SS_UpgradeBtn = nullptr;
  UIButton* BP_UpgradeBtn = nullptr;

  // Raised with the button of a level just bought, so the screen can show
  // it land; not raised for a press past the last level, which buys nothing.
  Event<UIButton&> upgraded;

  // Bound to the upgrade buttons; they look at no balance themselves.
  void Upgrade_SS();
  void Upgrade_BP();
  // Back to the main scene at the end of this frame.
  void BackBtn();

  void OnStart() override;
  void OnFrame() override;

  // `price` doubled `times` times, held at the ends of the 64-bit range.
  static std::int64_t Doubled(std::int64_t price, int times = 1);

 private:
  // One upgrade line: where its level is kept and which price it pays.
  struct Track {
    int (*level)();
    void (*increase)(int);
    std::int64_t UpgradeController::*price;
    UIButton* UpgradeController::*button;
  };
  static const Track kSpeed;
  static const Track kPower;

  void Upgrade(const Track& track);
};

}  // namespace nf
