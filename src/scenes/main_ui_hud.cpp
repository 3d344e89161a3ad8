// The gameplay HUD: the score at the top centre and the three weapon buttons
// with their stock in a column at the left; and the coin counter, top right,
// which stays up on every screen so that rewards are seen to land. In play,
// each of them fades while a ball lies behind it.
#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "scenes/art/art.hpp"
#include "scenes/main_ui.hpp"
#include "scenes/main_ui_art.hpp"
#include "scenes/main_ui_kit.hpp"
#include "scenes/main_ui_parts.hpp"
#include "ui/hud_see_through.hpp"
#include "ui/ui_manager.hpp"

namespace nf::main_ui {
namespace {

constexpr Color kWeaponFace = Color::Rgb(0x1b2250, 0.78f);
constexpr float kWeaponSize = 150;
constexpr float kWeaponX = 100;
constexpr float kWeaponTopY = 1180;
constexpr float kWeaponStep = 170;
// The tag of the elements the player may drag to another place.
constexpr const char* kDraggableTag = "UIDrag";

struct WeaponButton {
  const char* name;
  art::BadgeKind badge;
  void (UIManager::*press)();
  UIText* UIManager::*stock;
};

const WeaponButton kWeapons[] = {
    {ui_names::kMissile, art::BadgeKind::Missile, &UIManager::MissileBtn, &UIManager::missileTxt},
    {ui_names::kBomb, art::BadgeKind::Bomb, &UIManager::BombBtn, &UIManager::bombTxt},
    {ui_names::kLaser, art::BadgeKind::Laser, &UIManager::LaserBtn, &UIManager::laserTxt},
};

// A number in a red bubble at the top right corner of a button.
UIText& StockBubble(Scene& scene, SceneObject& button, float size) {
  SceneObject& bubble = scene.CreateObject("Stock", &button);
  kit::Place(bubble, {{1, 1}, {size, size}, {-size * 0.2f, -size * 0.2f}});
  UIImage& face = bubble.AddComponent<UIImage>();
  face.sprite = ui_art::CountBubble();
  face.raycastTarget = false;
  UIText& count = bubble.AddComponent<UIText>();
  count.text.push_back('0');
  count.fontSize = size * 0.52f;
  count.outline = 2;
  count.shadow = 3;
  return count;
}

UIRect& BuildWeapon(Scene& scene, SceneObject& hud, UIManager& ui, const WeaponButton& weapon, int row) {
  const float y = kWeaponTopY - kWeaponStep * static_cast<float>(row);
  UIButton& button = kit::Button(scene, hud, weapon.name, "", At(kWeaponX, y, kWeaponSize, kWeaponSize), kWeaponFace);
  button.Object().SetTag(kDraggableTag);
  kit::Icon(scene, button.Object(), "Icon", art::ItemBadgeSprite(weapon.badge),
            {{0.5f, 0.5f}, {kWeaponSize * 0.72f, kWeaponSize * 0.72f}, {}});
  ui.*weapon.stock = &StockBubble(scene, button.Object(), 66);
  // Quiet: a click in the middle of play would only cover the game's own sounds.
  OnClick(button, ui, weapon.press, false);
  return *button.GetComponent<UIRect>();
}

}  // namespace

void BuildHud(Scene& scene, UIManager& ui) {
  SceneObject& hud = Layer(scene, "GameplayUI");
  ui.gameplayUI = &hud;
  ui.scoreTxt = &kit::Label(scene, hud, "Score", "0", 140, At(540, 1690, 700, 170));
  ui.scoreTxt->outline = 6;
  ui.scoreTxt->shadow = 7;  // balls pass under it all game
  UIRect* weapons[std::size(kWeapons)];
  for (std::size_t i = 0; i < std::size(kWeapons); ++i) {
    weapons[i] = &BuildWeapon(scene, hud, ui, kWeapons[i], static_cast<int>(i));
  }
  // The HUD sits over the field: a ball behind a part shows through it. Made
  // after the buttons, so its alphas are written after their own label fades.
  HudSeeThrough& seeThrough = hud.AddComponent<HudSeeThrough>();
  seeThrough.Add(*ui.scoreTxt->GetComponent<UIRect>());
  for (UIRect* weapon : weapons) seeThrough.Add(*weapon);
}

void BuildCoinCounter(Scene& scene, UIManager& ui) {
  SceneObject& layer = Layer(scene, "CoinCounterLayer");
  constexpr Vec2 kSize{330, 110};
  SceneObject& pill = Group(scene, layer, "CoinCounter", {{1, 1}, kSize, {-kSize.x * 0.5f - 24, -kSize.y * 0.5f - 24}});
  UIImage& face = pill.AddComponent<UIImage>();
  face.sprite = kit::CardFace(static_cast<int>(kSize.x), static_cast<int>(kSize.y));
  face.raycastTarget = false;
  // The icon the collected coins fly to, and the balance after it.
  constexpr float kIcon = 86;
  UIImage& icon = kit::Icon(scene, pill, "CoinIcon", art::CoinSprite(), {{0, 0.5f}, {kIcon, kIcon}, {20 + kIcon * 0.5f, 0}});
  ui.coinImgTrans = icon.GetComponent<UIRect>();
  UIText& balance = kit::Label(scene, pill, "Coins", "0", 66,
                               {{0, 0.5f}, {kSize.x - kIcon - 50, kSize.y}, {kIcon + 36 + (kSize.x - kIcon - 50) * 0.5f, 0}},
                               kit::kGold);
  balance.align = TextAlign::Left;
  balance.shadow = 4;
  ui.coinsTxt = &balance;
  // Over the field in play too, so it fades with the HUD over a ball.
  ui.gameplayUI->GetComponent<HudSeeThrough>()->Add(*pill.GetComponent<UIRect>());
}

}  // namespace nf::main_ui
