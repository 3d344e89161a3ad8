// The upgrade screen's prices, refresh, purchases and way back.
#include "progression/upgrade_controller.hpp"

#include <algorithm>
#include <climits>
#include <limits>

#include "platform/ui_button.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"
#include "progression/data_controller.hpp"
#include "progression/decimal_text.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

constexpr std::int64_t kMaxPrice = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinPrice = std::numeric_limits<std::int64_t>::min();
constexpr std::string_view kLevelPrefix = "LEVEL: ";

CoinWallet& Wallet() { return ServiceRegistry::Instance->Coins(); }

}  // namespace

const UpgradeController::Track UpgradeController::kSpeed{&DataController::Get_SS_Level,
                                                         &DataController::Increase_SS_Level,
                                                         &UpgradeController::SSUpgradePrice,
                                                         &UpgradeController::SS_UpgradeBtn};
const UpgradeController::Track UpgradeController::kPower{&DataController::Get_BP_Level,
                                                         &DataController::Increase_BP_Level,
                                                         &UpgradeController::BPUpgradePrice,
                                                         &UpgradeController::BP_UpgradeBtn};

std::int64_t UpgradeController::Doubled(std::int64_t price, int times) {
  // Stops at once where doubling changes nothing more, so a stored level in
  // the millions costs no more steps than one of 64.
  for (; times > 0 && price != 0 && price != kMaxPrice && price != kMinPrice; --times) {
    if (price > kMaxPrice / 2) return kMaxPrice;
    if (price < kMinPrice / 2) return kMinPrice;
    price *= 2;
  }
  return price;
}

void UpgradeController::OnStart() {
  GetWorld().time.SetTargetFrameRate(60);
  // At level L the next level costs base x 2^(L - 1).
  for (const Track* track : {&kSpeed, &kPower}) {
    std::int64_t& price = this->*track->price;
    price = Doubled(price, track->level() - 1);
  }
}

void UpgradeController::OnFrame() {
  const std::int64_t balance = Wallet().Balance();
  WriteDecimal(coinTxt->text, balance);
  WriteDecimal(SSUpgradePriceTxt->text, SSUpgradePrice);
  WriteDecimal(BPUpgradePriceTxt->text, BPUpgradePrice);
  WriteDecimal(SS_LevelTxt->text, DataController::Get_SS_Level(), kLevelPrefix);
  WriteDecimal(BP_LevelTxt->text, DataController::Get_BP_Level(), kLevelPrefix);
  SS_UpgradeBtn->interactable = balance > SSUpgradePrice;
  BP_UpgradeBtn->interactable = balance > BPUpgradePrice;
}

void UpgradeController::Upgrade(const Track& track) {
  if (track.level() >= kMaxLevel) return;
  ServiceRegistry::Instance->Sound().Play(SoundCue::Unlock);
  track.increase(1);
  // The wallet counts in int: a price beyond it takes the whole balance,
  // which is what removing any larger amount would leave.
  std::int64_t& price = this->*track.price;
  Wallet().Remove(static_cast<int>(std::clamp<std::int64_t>(price, 0, INT_MAX)));
  price = Doubled(price);
  upgraded.Invoke(*(this->*track.button));
}

void UpgradeController::Upgrade_SS() { Upgrade(kSpeed); }
void UpgradeController::Upgrade_BP() { Upgrade(kPower); }

void UpgradeController::BackBtn() {
  ServiceRegistry::Instance->Sound().Play(SoundCue::Button);
  GetWorld().LoadScene(0);
}

}  // namespace nf
