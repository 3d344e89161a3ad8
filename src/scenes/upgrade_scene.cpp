// The upgrade screen as the scene editor would hold it: the controller on the
// screen's root, its labels and buttons, and the way back.
#include "scenes/upgrade_scene.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "progression/data_controller.hpp"
#include "progression/upgrade_controller.hpp"
#include "scenes/art/art.hpp"
#include "scenes/purchase_flash.hpp"
#include "scenes/screen_kit.hpp"

namespace nf {
namespace {

constexpr Vec2 kCardSize{960, 520};
constexpr Vec2 kUpgradeSize{760, 170};

// What each line's level does in play, under its level: a player sees what
// the next coins buy. Reads the progression store like the ship does.
class UpgradeEffects : public Component {
 public:
  UIText* shotRate = nullptr;
  UIText* bulletSpeed = nullptr;

  void OnFrame() override {
    char line[48];
    // Far past the last level the wait runs out; the guns then fire every frame.
    const double wait = std::max(DataController::GetShootingWaitTime(), 1.0f / 60);
    std::snprintf(line, sizeof line, "%.1f SHOTS PER SECOND", 1.0 / wait);
    shotRate->text.assign(line);
    std::snprintf(line, sizeof line, "BULLET SPEED %.0f", static_cast<double>(DataController::GetBulletSpeed()));
    bulletSpeed->text.assign(line);
  }
};

// One upgrade line: its card, and the controller's fields it fills.
struct Line {
  const char* card;
  const char* title;
  const char* button;
  float y;  // the card's centre from the screen's middle
  UIText* UpgradeEffects::*effect;
  UIText* UpgradeController::*level;
  UIText* UpgradeController::*price;
  UIButton* UpgradeController::*upgrade;
  void (UpgradeController::*buy)();
};

const Line kLines[] = {
    {"ShootingSpeedCard", "SHOOTING SPEED", "SSUpgradeButton", 250, &UpgradeEffects::shotRate,
     &UpgradeController::SS_LevelTxt, &UpgradeController::SSUpgradePriceTxt, &UpgradeController::SS_UpgradeBtn,
     &UpgradeController::Upgrade_SS},
    {"BulletPowerCard", "BULLET POWER", "BPUpgradeButton", -310, &UpgradeEffects::bulletSpeed,
     &UpgradeController::BP_LevelTxt, &UpgradeController::BPUpgradePriceTxt, &UpgradeController::BP_UpgradeBtn,
     &UpgradeController::Upgrade_BP},
};

// "UPGRADE" over the price, with a coin before it: the price is what the tap pays.
UIButton& UpgradeButton(Scene& scene, SceneObject& card, const char* name, UIText*& priceText) {
  UIButton& button = kit::Button(scene, card, name, "UPGRADE", {{0.5f, 0}, kUpgradeSize, {0, 125}}, kit::kBuyColor);
  SceneObject& object = button.Object();
  UIRect& caption = *object.FindChild("Text")->GetComponent<UIRect>();
  caption.anchoredPosition = {0, 36};
  object.FindChild("Text")->GetComponent<UIText>()->fontSize = 44;
  kit::Icon(scene, object, "CoinIcon", art::CoinSprite(), {{0, 0.5f}, {64, 64}, {80, -28}});
  UIText& price = kit::Label(scene, object, "Price", "0", 60, {{0.5f, 0.5f}, {560, 70}, {30, -30}});
  kit::FitWidth(price, 560);
  priceText = &price;
  return button;
}

void BuildLine(Scene& scene, SceneObject& screen, const Line& line, UpgradeController& upgrade,
               UpgradeEffects& effects) {
  SceneObject& card = kit::Card(scene, screen, line.card, {{0.5f, 0.5f}, kCardSize, {0, line.y}});
  kit::Label(scene, card, "Title", line.title, 68, {{0.5f, 1}, {900, 90}, {0, -70}}, kit::kGold);
  upgrade.*line.level = &kit::Label(scene, card, "Level", "LEVEL: 1", 56, {{0.5f, 1}, {900, 80}, {0, -155}});
  effects.*line.effect = &kit::Label(scene, card, "Effect", "", 42, {{0.5f, 1}, {900, 60}, {0, -225}}, kit::kMutedText);
  UIButton& button = UpgradeButton(scene, card, line.button, upgrade.*line.price);
  upgrade.*line.upgrade = &button;
  AddPurchaseFlash(scene, button, "LEVEL UP!");
  UpgradeController* target = &upgrade;
  const auto buy = line.buy;
  button.onClick.Add([target, buy] { (target->*buy)(); });
}

}  // namespace

void BuildUpgradeScene(Scene& scene) {
  kit::EnsureServices(scene);
  kit::SkyBackground(scene);
  SceneObject& screen = kit::Screen(scene, "UpgradeScreen");
  // On the root, made before its widgets: its labels are written before
  // anything that fits them to their boxes runs in a frame.
  UpgradeController& upgrade = screen.AddComponent<UpgradeController>();

  kit::Label(scene, screen, "Title", "UPGRADES", 110, {{0.5f, 1}, {1000, 140}, {0, -150}}, kit::kGold);
  upgrade.coinTxt = &kit::CoinCounter(scene, screen, "Coins", {{0.5f, 1}, {460, 100}, {0, -290}}, 72);
  UpgradeEffects& effects = screen.AddComponent<UpgradeEffects>();
  for (const Line& line : kLines) BuildLine(scene, screen, line, upgrade, effects);
  // The controller plays the unlock sound itself; the screen adds the flash.
  upgrade.upgraded.Add(PlayPurchaseFlash);

  UIButton& back = kit::BackButton(scene, screen);
  UpgradeController* target = &upgrade;
  back.onClick.Add([target] { target->BackBtn(); });
}

}  // namespace nf
