// The shop's refresh and purchases.
#include "progression/shop_controller.hpp"

#include "platform/ui_button.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"
#include "progression/decimal_text.hpp"
#include "progression/items_manager.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

// The balance lives in the wallet and the weapons in ItemsManager; each frame turns the balance
// into button flags, and a press trades coins for one weapon.
CoinWallet& Wallet() { return ServiceRegistry::Instance->Coins(); }

}  // namespace

void ShopController::OnStart() { GetWorld().time.SetTargetFrameRate(60); }

void ShopController::OnFrame() {
  // Read once, so label and flags agree within a frame: at the default prices, 50 coins enable
  // only the missile button.
  const int balance = Wallet().Balance();
  WriteDecimal(coinTxt->text, balance);
  // Strict: a balance equal to the price does not buy.
  Buy_MissileBtn->interactable = balance > MissilePrice;
  Buy_BombBtn->interactable = balance > BombPrice;
  Buy_LazerBtn->interactable = balance > LazerPrice;
}

void ShopController::BuyMissile() {
  Wallet().Remove(MissilePrice);
  ItemsManager::Instance->AddMissile(1);
  // Raised last, so listeners run after both wallet and stock calls.
  purchased.Invoke(*Buy_MissileBtn);
}

void ShopController::BuyBomb() {
  Wallet().Remove(BombPrice);
  ItemsManager::Instance->AddBomb(1);
  purchased.Invoke(*Buy_BombBtn);
}

void ShopController::BuyLazer() {
  Wallet().Remove(LazerPrice);
  // Stored under PPK_LASER, despite the shop's spelling.
  ItemsManager::Instance->AddLaser(1);
  purchased.Invoke(*Buy_LazerBtn);
}

}  // namespace nf
