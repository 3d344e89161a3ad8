// The menu's shared parts: the free-weapon row, the services bar and the
// settings panel. Bar and panel slide by their animators' clips; a panel
// that has slid out is switched off as well, so nothing off-screen can be
// found or tapped.
#include <string>

#include "platform/scene.hpp"
#include "platform/ui_animator.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "scenes/art/art.hpp"
#include "scenes/main_ui.hpp"
#include "scenes/main_ui_art.hpp"
#include "scenes/main_ui_kit.hpp"
#include "scenes/main_ui_parts.hpp"
#include "ui/ui_manager.hpp"

namespace nf::main_ui {
namespace {

constexpr float kShowSeconds = 0.35f;
constexpr float kHideSeconds = 0.3f;

// Offsets of the holder's centre from the bottom centre of the menu. The bar is 220 high, so at
// 230 it spans 120 to 340 above the edge, and at -260 its top lies 150 below it.
constexpr Vec2 kBarShown{0, 230};
constexpr Vec2 kBarHidden{0, -260};
constexpr Vec2 kTileSize{150, 150};
// Five tiles of 150 at this step span 4 * 200 + 150 = 950, inside the bar's 1080.
constexpr float kTileStep = 200;

// The row, stock bubbles included, stays narrower than every card that opens
// over it (settings, shop, leaderboard), so none of it shows around a card.
constexpr float kFreeButtonWidth = 280;
constexpr float kFreeButtonStep = 305;
// Two steps and one button: 2 * 305 + 280 = 890. The last button's stock bubble reaches 19 further
// out, to 464 from the centre, still inside the settings card's half width of 470.
constexpr float kFreeRowWidth = 2 * kFreeButtonStep + kFreeButtonWidth;

constexpr Vec2 kPanelSize{940, 660};
// With a height of 660 the open panel spans 190 to 850, which covers the free-weapon row behind
// it; a change to either place has to keep that cover.
constexpr Vec2 kPanelShown{0, 520};
constexpr Vec2 kPanelHidden{0, -520};

// A slide whose holder switches its content on as the slide begins and, for
// a slide out, off as it ends.
UIAnimator::AnimationClip PanelSlide(std::string name, float length, Vec2 from, Vec2 to, bool bringsIn) {
  // The plain slide supplies the movement; its apply step is then taken out and wrapped. The
  // wrapper holds that step by value, so the clip does not depend on this call's locals.
  UIAnimator::AnimationClip clip = UIAnimator::Slide(std::move(name), length, from, to);
  auto move = std::move(clip.apply);
  clip.apply = [move, bringsIn](SceneObject& holder, float t) {
    move(holder, t);
    // A slide in shows the content at each step. A slide out keeps it visible while it moves, at t
    // = 0.5 for instance, and drops it at t = 1.
    const bool shown = bringsIn || t < 1;
    // Only direct children are switched, so the holder and its animator stay active for the next
    // clip. A child hidden for a reason of its own would be switched on again by a slide, so such
    // things belong deeper down, as the sound buttons do inside the card.
    for (SceneObject* child : holder.Children()) child->SetActive(shown);
  };
  return clip;
}

// A holder at the bottom centre that its animator moves, with its two clips.
struct Slider {
  SceneObject* holder;
  UIAnimator* animator;
};

// Fills `show` and `hide`, which are the UIManager's own clip fields, and registers the same clips
// with the new animator. No clip is played here: `startsShown` only picks the starting position,
// and a caller that starts hidden must also switch its content off.
Slider MakeSlider(Scene& scene, SceneObject& menu, const char* name, Vec2 size, Vec2 shownAt, Vec2 hiddenAt,
                  bool startsShown, const char* showClip, const char* hideClip, UIAnimator::AnimationClip& show,
                  UIAnimator::AnimationClip& hide) {
  SceneObject& holder = Group(scene, menu, name, {{0.5f, 0}, size, startsShown ? shownAt : hiddenAt});
  UIAnimator& animator = holder.AddComponent<UIAnimator>();
  show = PanelSlide(showClip, kShowSeconds, hiddenAt, shownAt, true);
  hide = PanelSlide(hideClip, kHideSeconds, shownAt, hiddenAt, false);
  animator.AddClip(show);
  animator.AddClip(hide);
  return {&holder, &animator};
}

// One row of the free-weapon table. The two member pointers let a single loop bind each button to
// its own handler and store each label in its own UIManager field.
struct FreeWeapon {
  const char* name;
  art::BadgeKind badge;
  void (UIManager::*press)();
  UIText* UIManager::*stock;
};

const FreeWeapon kFreeWeapons[] = {
    {ui_names::kWatchAdForMissile, art::BadgeKind::Missile, &UIManager::WatchAdForMissileBtn, &UIManager::missileTxt1},
    {ui_names::kWatchAdForBomb, art::BadgeKind::Bomb, &UIManager::WatchAdForBombBtn, &UIManager::bombTxt1},
    {ui_names::kWatchAdForLaser, art::BadgeKind::Laser, &UIManager::WatchAdForLaserBtn, &UIManager::laserTxt1},
};

// These wrappers take no argument so that they fit Tile::icon. The table stores functions instead
// of sprites, so an icon is not fetched until the bar is built.
SpritePtr SettingsIcon() { return ui_art::IconSprite(ui_art::Icon::Settings); }
SpritePtr LeaderboardIcon() { return ui_art::IconSprite(ui_art::Icon::Leaderboard); }
SpritePtr UpgradeIcon() { return ui_art::IconSprite(ui_art::Icon::Upgrade); }
SpritePtr ShopIcon() { return ui_art::IconSprite(ui_art::Icon::Shop); }

struct Tile {
  const char* name;
  const char* caption;
  SpritePtr (*icon)();
  Color face;
  void (UIManager::*press)();
};

// The character tile shows a ship rather than a symbol.
const Tile kTiles[] = {
    {ui_names::kSettings, "SETTINGS", SettingsIcon, kQuietColor, &UIManager::SettingBtn},
    {ui_names::kLeaderboard, "RANKS", LeaderboardIcon, kRewardColor, &UIManager::LeaderboardBtn},
    {ui_names::kCharacter, "SHIPS", ui_art::ShipIcon, kNavColor, &UIManager::CharacterBtn},
    {ui_names::kUpgrade, "UPGRADE", UpgradeIcon, kPlayColor, &UIManager::UpgradeBtn},
    {ui_names::kShop, "SHOP", ShopIcon, kVideoColor, &UIManager::IteamShopOpenBtn},
};

}  // namespace

void BuildFreeWeapons(Scene& scene, SceneObject& menu, UIManager& ui) {
  SceneObject& row = Group(scene, menu, "FreeWeapons", At(540, 640, kFreeRowWidth, 150));
  for (std::size_t i = 0; i < std::size(kFreeWeapons); ++i) {
    const FreeWeapon& weapon = kFreeWeapons[i];
    // The index less one centres three buttons on the row: -305, 0 and 305. Another entry in the
    // table needs a new middle here and a wider kFreeRowWidth.
    const kit::Spot spot{{0.5f, 0.5f}, {kFreeButtonWidth, 150}, {kFreeButtonStep * (static_cast<float>(i) - 1), 0}};
    UIButton& button =
        IconButton(scene, row, weapon.name, "+1", art::ItemBadgeSprite(weapon.badge), spot, kVideoColor, {54});
    // The badge, "+1", and the video mark that earns it.
    UIImage& video = kit::Icon(scene, button.Object(), "Video", ui_art::IconSprite(ui_art::Icon::Video),
                               {{0.5f, 0.5f}, {60, 60}, {}});
    ThreePartRow(button, -88, 4, 90, video, 92);
    SceneObject& bubble = scene.CreateObject("Stock", &button.Object());
    // Centred 12 in from the button's top right corner and 31 in radius, so it sticks out by 19 on
    // both sides.
    kit::Place(bubble, {{1, 1}, {62, 62}, {-12, -12}});
    UIImage& face = bubble.AddComponent<UIImage>();
    face.sprite = ui_art::CountBubble();
    // The bubble overlaps the button, and a tap on it must still reach the button.
    face.raycastTarget = false;
    UIText& stock = bubble.AddComponent<UIText>();
    stock.text.push_back('0');
    stock.fontSize = 32;
    stock.outline = 2;
    // Hands the label to the field named in the table, for example bombTxt1 for the bomb.
    ui.*weapon.stock = &stock;
    OnClick(button, ui, weapon.press);
  }
}

// The bar starts in its shown place with its tiles active, so no clip is needed before its first
// use.
void BuildServicesBar(Scene& scene, SceneObject& menu, UIManager& ui) {
  const Slider bar = MakeSlider(scene, menu, "ServicesUI", {1080, 220}, kBarShown, kBarHidden, true, "servicesUI_Show",
                                "servicesUI_Hide", ui.servicesUI_Show, ui.servicesUI_Hide);
  ui.servicesUIAnim = bar.animator;
  // One group under the holder carries all the tiles, so the slide's switch reaches them together.
  SceneObject& tiles = Group(scene, *bar.holder, "Tiles", {{0.5f, 0.5f}, {1080, 220}, {}});
  for (std::size_t i = 0; i < std::size(kTiles); ++i) {
    // Centres five tiles: index 0 gives -400, index 2 gives 0 and index 4 gives 400.
    const float x = kTileStep * (static_cast<float>(i) - 2.0f);
    const Tile& entry = kTiles[i];
    UIButton& tile =
        TileButton(scene, tiles, entry.name, entry.caption, entry.icon(), {{0.5f, 0.5f}, kTileSize, {x, 20}}, entry.face);
    OnClick(tile, ui, entry.press);
  }
}

// The holder starts below the edge and the card starts inactive. The show clip switches the card
// on, since the card is the holder's direct child.
void BuildSettingsPanel(Scene& scene, SceneObject& menu, UIManager& ui) {
  const Slider panel = MakeSlider(scene, menu, "SettingUI", kPanelSize, kPanelShown, kPanelHidden, false,
                                  "settingUI_Show", "settingUI_Hide", ui.settingUI_Show, ui.settingUI_Hide);
  ui.settingUIAnim = panel.animator;
  SceneObject& card = kit::Card(scene, *panel.holder, "SettingsCard", {{0.5f, 0.5f}, kPanelSize, {}});
  // Out of sight until the first slide in.
  card.SetActive(false);
  kit::Label(scene, card, "Title", "SETTINGS", 76, {{0.5f, 1}, {800, 110}, {0, -80}});

  // Both sound buttons take this one spot, so they cover each other exactly whenever both are
  // active.
  const kit::Spot sound{{0.5f, 0.5f}, {640, 160}, {0, 40}};
  UIButton& on = IconButton(scene, card, ui_names::kSoundOn, "SOUND: ON", ui_art::IconSprite(ui_art::Icon::SoundOn),
                            sound, kPlayColor);
  UIButton& off = IconButton(scene, card, ui_names::kSoundOff, "SOUND: OFF",
                             ui_art::IconSprite(ui_art::Icon::SoundOff), sound, kQuietColor);
  // Both buttons call the same toggle, so the handler has to work out the new state itself.
  OnClick(on, ui, &UIManager::ToggleSound);
  OnClick(off, ui, &UIManager::ToggleSound);
  ui.soundOnBtn = &on.Object();
  ui.soundOffBtn = &off.Object();

  UIButton& rate = IconButton(scene, card, ui_names::kRate, "RATE US", ui_art::IconSprite(ui_art::Icon::Rate),
                              {{0.5f, 0.5f}, {640, 160}, {0, -170}}, kRewardColor);
  OnClick(rate, ui, &UIManager::RateAppBtn);

  UIButton& close = IconButton(scene, card, ui_names::kCloseSettings, "", ui_art::IconSprite(ui_art::Icon::Close),
                               {{1, 1}, {130, 130}, {-40, -40}}, Color::Rgb(0xe63946));
  OnClick(close, ui, &UIManager::CloseSettingUIBtn);
  ui.closeSettingUIButton = &close.Object();
}

}  // namespace nf::main_ui
