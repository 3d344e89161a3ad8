// The coin reward panel: a dimmed screen with a pile coin and the amount
// counting up, coins flying from it to the counter, and the sunburst that
// spins behind the pile once every coin has landed.
#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "scenes/art/art.hpp"
#include "scenes/first_show.hpp"
#include "scenes/main_ui_art.hpp"
#include "scenes/main_ui_kit.hpp"
#include "scenes/main_ui_parts.hpp"
#include "ui/coin_reward_panel.hpp"
#include "ui/ui_manager.hpp"

namespace nf::main_ui {
namespace {

// More than fly at once at the panel's pace (flight time / interval).
constexpr int kFlyingCoins = 10;
constexpr Vec2 kPileCentre{540, 1080};

}  // namespace

void BuildCoinReward(Scene& scene, UIManager& ui) {
  SceneObject& layer = Layer(scene, "CoinRewardPanel");
  Backdrop(scene, layer, {0.02f, 0.03f, 0.10f, 0.86f}, true, "RewardBackdrop");
  CoinRewardPanel& panel = layer.AddComponent<CoinRewardPanel>();

  SceneObject& sunburst = scene.CreateObject("Sunburst", &layer);
  kit::Place(sunburst, At(kPileCentre.x, kPileCentre.y, 900, 900));
  UIImage& rays = sunburst.AddComponent<UIImage>();
  rays.raycastTarget = false;
  // Painted as the panel opens, before its first frame: most players open
  // it seldom, and the frames are the largest art of the game.
  OnFirstShow(layer, [&panel, &rays] {
    panel.sunburstFrames = ui_art::SunburstFrames();
    rays.sprite = panel.sunburstFrames.front();
  });
  sunburst.SetActive(false);
  panel.sunburst = &sunburst;
  panel.sunburstImage = &rays;

  UIImage& pile = kit::Icon(scene, layer, "RewardCoin", art::CoinSprite(), At(kPileCentre.x, kPileCentre.y, 280, 280));
  panel.coinSource = pile.GetComponent<UIRect>();
  SceneObject& card = kit::Card(scene, layer, "AmountCard", At(kPileCentre.x, kPileCentre.y - 330, 640, 330));
  UIText& amount = kit::Label(scene, card, "Amount", "+0", 130, {{0.5f, 1}, {600, 160}, {0, -95}}, kit::kGold);
  amount.outline = 7;
  panel.amountTxt = &amount;
  kit::Label(scene, card, "Caption", "COINS!", 60, {{0.5f, 1}, {600, 80}, {0, -205}});
  kit::Label(scene, card, "CollectHint", "TAP TO COLLECT", 36, {{0.5f, 0}, {600, 60}, {0, 40}}, kit::kMutedText);

  for (int i = 0; i < kFlyingCoins; ++i) {
    UIImage& coin = kit::Icon(scene, layer, "FlyingCoin", art::CoinSprite(), {{0.5f, 0.5f}, {120, 120}, {}});
    coin.Object().SetActive(false);
    panel.flyingCoins.push_back(coin.GetComponent<UIRect>());
  }
  // A tap anywhere ends the show at once: the panel pays what is left as it
  // goes, so the player is never held up waiting for a count. The catcher is
  // the panel's last child, over the card and the pile, which would otherwise
  // take the tap that their own "TAP TO COLLECT" asks for.
  SceneObject& collect = scene.CreateObject("CollectTap", &layer);
  kit::Fill(collect);
  SceneObject* self = &layer;
  collect.AddComponent<UIButton>().onClick.Add([self] { self->SetActive(false); });
  ui.rewardCoinsControl = &panel;
  // Shown only while a reward plays.
  layer.SetActive(false);
}

}  // namespace nf::main_ui
