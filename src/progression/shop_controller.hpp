// ShopController: the weapon shop. Sells one missile, bomb or laser at a
// fixed price, adding it to the weapon stock.
#pragma once
#include "platform/component.hpp"
#include "platform/event.hpp"

namespace nf {

class UIButton;
class UIText;

// A buy button is live only while the balance is strictly greater than its
// price; that flag, recomputed every frame, is the purchases' only guard.
class ShopController : public Component {
 public:
  int MissilePrice = 25;
  int BombPrice = 50;
  int LazerPrice = 75;
  UIText* coinTxt = nullptr;
  UIButton* Buy_MissileBtn = nullptr;
  UIButton* Buy_BombBtn = nullptr;
  UIButton* Buy_LazerBtn = nullptr;

  // Raised with the buy button after each purchase, so the screen can show
  // it land; the shop itself stays silent.
  Event<UIButton&> purchased;

  // Bound to the buy buttons; they look at no balance themselves.
  void BuyMissile();
  void BuyBomb();
  void BuyLazer();

  void OnStart() override;
  void OnFrame() override;
};

}  // namespace nf
