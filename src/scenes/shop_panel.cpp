// The item shop panel's layout: a dimmed backdrop, a card with the title, the
// coin balance, a row per weapon (badge, name, stock, buy button with its
// price) and the close button.
#include "scenes/shop_panel.hpp"

#include <cassert>

#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "progression/decimal_text.hpp"
#include "progression/items_manager.hpp"
#include "progression/shop_controller.hpp"
#include "scenes/art/art.hpp"
#include "scenes/purchase_flash.hpp"
#include "scenes/screen_kit.hpp"
#include "services/service_registry.hpp"

namespace nf {
namespace {

constexpr Color kBackdrop{0.02f, 0.03f, 0.10f, 0.72f};
constexpr Vec2 kCardSize{940, 1300};
constexpr Vec2 kRowSize{860, 240};
constexpr Vec2 kBuySize{300, 150};
constexpr float kFirstRowY = -390;
constexpr float kRowStep = 270;
constexpr std::string_view kOwnedPrefix = "OWNED: ";

// Shows how many of each weapon the player holds, so a purchase is seen to
// land. Reads the stock store like the HUD does.
class ShopStockLabels : public Component {
 public:
  UIText* missiles = nullptr;
  UIText* bombs = nullptr;
  UIText* lasers = nullptr;

  void OnFrame() override {
    const ItemsManager& items = *ItemsManager::Instance;
    WriteDecimal(missiles->text, items.Missiles(), kOwnedPrefix);
    WriteDecimal(bombs->text, items.Bombs(), kOwnedPrefix);
    WriteDecimal(lasers->text, items.Lasers(), kOwnedPrefix);
  }
};

struct WeaponRow {
  const char* name;
  const char* title;
  const char* bought;  // rises from the buy button
  art::BadgeKind badge;
  int ShopController::*price;
  UIButton* ShopController::*button;
  void (ShopController::*buy)();
  UIText* ShopStockLabels::*owned;
};

const WeaponRow kRows[] = {
    {"MissileRow", "MISSILE", "+1 MISSILE", art::BadgeKind::Missile, &ShopController::MissilePrice, &ShopController::Buy_MissileBtn,
     &ShopController::BuyMissile, &ShopStockLabels::missiles},
    {"BombRow", "BOMB", "+1 BOMB", art::BadgeKind::Bomb, &ShopController::BombPrice, &ShopController::Buy_BombBtn,
     &ShopController::BuyBomb, &ShopStockLabels::bombs},
    {"LaserRow", "LASER", "+1 LASER", art::BadgeKind::Laser, &ShopController::LazerPrice, &ShopController::Buy_LazerBtn,
     &ShopController::BuyLazer, &ShopStockLabels::lasers},
};

// The buy button shows the price with a coin in front of it.
UIButton& BuyButton(Scene& scene, SceneObject& row, const std::string& name, int price) {
  const std::string text = std::to_string(price);
  UIButton& button =
      kit::Button(scene, row, name.c_str(), text.c_str(), {{1, 0.5f}, kBuySize, {-kBuySize.x / 2, 0}}, kit::kBuyColor);
  SceneObject& object = button.Object();
  kit::Icon(scene, object, "CoinIcon", art::CoinSprite(), {{0, 0.5f}, {72, 72}, {70, 4}});
  object.FindChild("Text")->GetComponent<UIRect>()->anchoredPosition = {36, 4};
  return button;
}

void BuildRow(Scene& scene, SceneObject& card, const WeaponRow& weapon, int index, ShopController& shop,
              ShopStockLabels& stock) {
  SceneObject& row = scene.CreateObject(weapon.name, &card);
  kit::Place(row, {{0.5f, 1}, kRowSize, {0, kFirstRowY - kRowStep * static_cast<float>(index)}});
  kit::Icon(scene, row, "Badge", art::ItemBadgeSprite(weapon.badge), {{0, 0.5f}, {170, 170}, {90, 0}});
  UIText& title = kit::Label(scene, row, "Name", weapon.title, 64, {{0, 0.5f}, {360, 80}, {380, 38}});
  title.align = TextAlign::Left;
  UIText& owned = kit::Label(scene, row, "Owned", "OWNED: 0", 44, {{0, 0.5f}, {360, 60}, {380, -42}}, kit::kMutedText);
  owned.align = TextAlign::Left;
  stock.*weapon.owned = &owned;

  UIButton& buy = BuyButton(scene, row, std::string("Buy") + weapon.title, shop.*weapon.price);
  shop.*weapon.button = &buy;
  AddPurchaseFlash(scene, buy, weapon.bought);
  ShopController* target = &shop;
  const auto method = weapon.buy;
  buy.onClick.Add([target, method] { (target->*method)(); });
}

}  // namespace

SceneObject& BuildItemShopPanel(Scene& scene, SceneObject& parent) {
  SceneObject& panel = scene.CreateObject("ItemShopPanel", &parent);
  // Inactive before anything is added, so nothing in it is created until shown.
  panel.SetActive(false);
  kit::Fill(panel);
  panel.AddComponent<UIImage>().color = kBackdrop;
  ShopController& shop = panel.AddComponent<ShopController>();
  ShopStockLabels& stock = panel.AddComponent<ShopStockLabels>();

  SceneObject& card = kit::Card(scene, panel, "ShopCard", {{0.5f, 0.5f}, kCardSize, {0, 40}});
  kit::Label(scene, card, "Title", "WEAPON SHOP", 84, {{0.5f, 1}, {900, 120}, {0, -95}}, kit::kGold);
  shop.coinTxt = &kit::CoinCounter(scene, card, "Coins", {{0.5f, 1}, {300, 90}, {0, -205}}, 64);
  for (std::size_t i = 0; i < std::size(kRows); ++i) BuildRow(scene, card, kRows[i], static_cast<int>(i), shop, stock);
  // Every purchase answers with the unlock sound and its row's flash.
  shop.purchased.Add([](UIButton& button) {
    ServiceRegistry::Instance->Sound().Play(SoundCue::Unlock);
    PlayPurchaseFlash(button);
  });

  kit::Button(scene, card, kShopCloseButtonName.data(), "CLOSE", {{0.5f, 0}, {520, 150}, {0, 120}}, kit::kNavColor);
  return panel;
}

UIButton& ShopCloseButton(SceneObject& panel) {
  SceneObject* card = panel.FindChild("ShopCard");
  SceneObject* close = card ? card->FindChild(kShopCloseButtonName) : nullptr;
  assert(close && "ShopCloseButton: not a panel made by BuildItemShopPanel");
  return *close->GetComponent<UIButton>();
}

}  // namespace nf
