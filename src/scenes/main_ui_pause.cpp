// The pause panel: a dimmed field, a card with RESUME, the sound switch and
// QUIT; and the two-bar pause button at the HUD's top left corner.
#include "scenes/main_ui_pause.hpp"

#include "platform/scene.hpp"
#include "platform/sprite_painter.hpp"
#include "platform/ui_animator.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "scenes/main_ui_art.hpp"
#include "scenes/main_ui_kit.hpp"
#include "ui/pause_panel.hpp"
#include "ui/ui_manager.hpp"

namespace nf::main_ui {
namespace {

constexpr Vec2 kCardSize{820, 820};
// The three rows sit at 130, -50 and -230, a step of 180, which leaves 20 between them. The lowest
// ends at -310, 100 above the card's bottom edge at -410.
constexpr Vec2 kRowSize{640, 160};
constexpr float kPauseButtonSize = 130;
// Clear of the score at the top centre and of a phone's notch corner.
constexpr Vec2 kPauseButtonAt{110, 1800};
constexpr Color kPauseFace = Color::Rgb(0x1b2250, 0.78f);
// The card rises from below the screen; short, since the player is waiting.
constexpr float kSlideSeconds = 0.2f;
// Measured from the card's resting place at the centre of the panel: with half its height of 410,
// its top edge starts 990 below that centre.
constexpr Vec2 kCardBelow{0, -1400};

// Painted on the first call and kept in a local static, so later calls share the same sprite.
SpritePtr PauseIcon() {
  static const SpritePtr icon = [] {
    constexpr int kPixels = 128;
    auto sprite = Sprite::Make("ui-icon-pause", kPixels, kPixels, {1, 1});
    const Color white{1, 1, 1, 1};
    // The bars cover 34 to 56 and 72 to 94 across, leaving 34 on each outer side and 16 between
    // them, so the sign sits centred in its 128 pixels.
    paint::FillRoundedRect(*sprite, {34, 26, 22, 76}, 6, white);
    paint::FillRoundedRect(*sprite, {72, 26, 22, 76}, 6, white);
    paint::BleedEdges(*sprite);
    return sprite;
  }();
  return icon;
}

// The PausePanel counterpart of the kit's OnClick for the UIManager. The handler keeps a bare
// pointer, so the panel must live as long as the button can be tapped.
template <typename Action>
void OnClick(UIButton& button, PausePanel& pause, Action action) {
  PausePanel* target = &pause;
  button.onClick.Add([target, action] { (target->*action)(); });
}

// The backdrop is created before the card and so lies behind it. `pause` receives the slide and
// both sound buttons here.
void BuildCard(Scene& scene, SceneObject& panel, PausePanel& pause) {
  Backdrop(scene, panel, kDim, true);
  SceneObject& card = kit::Card(scene, panel, "PauseCard", {{0.5f, 0.5f}, kCardSize, {}});
  pause.cardSlide = &card.AddComponent<UIAnimator>();
  // The slide ends at zero offset, the same place the card is given above; if one moves, the other
  // must follow. There is a clip for opening only.
  pause.cardSlide->AddClip(UIAnimator::Slide(PausePanel::kSlideIn, kSlideSeconds, kCardBelow, {}));
  kit::Label(scene, card, "Title", "PAUSED", 96, {{0.5f, 1}, {760, 130}, {0, -110}});
  using ui_art::Icon;
  using ui_art::IconSprite;
  UIButton& resume = IconButton(scene, card, pause_names::kResume, "RESUME", IconSprite(Icon::Play),
                                {{0.5f, 0.5f}, kRowSize, {0, 130}}, kPlayColor);
  // On and off share this spot, and both call the same toggle.
  const Spot sound{{0.5f, 0.5f}, kRowSize, {0, -50}};
  UIButton& on = IconButton(scene, card, pause_names::kSoundOn, "SOUND: ON", IconSprite(Icon::SoundOn), sound,
                            kNavColor);
  UIButton& off = IconButton(scene, card, pause_names::kSoundOff, "SOUND: OFF", IconSprite(Icon::SoundOff), sound,
                             kQuietColor);
  UIButton& quit = IconButton(scene, card, pause_names::kQuit, "QUIT", IconSprite(Icon::Close),
                              {{0.5f, 0.5f}, kRowSize, {0, -230}}, kRewardColor);
  OnClick(resume, pause, &PausePanel::Resume);
  OnClick(on, pause, &PausePanel::ToggleSound);
  OnClick(off, pause, &PausePanel::ToggleSound);
  OnClick(quit, pause, &PausePanel::Quit);
  pause.soundOnBtn = &on.Object();
  pause.soundOffBtn = &off.Object();
}

// The button is a child of the HUD while its handler is on the pause layer, so it disappears with
// the HUD but can still reach the panel.
void BuildPauseButton(Scene& scene, SceneObject& hud, PausePanel& pause) {
  UIButton& button = kit::Button(scene, hud, pause_names::kPause, "",
                                 At(kPauseButtonAt.x, kPauseButtonAt.y, kPauseButtonSize, kPauseButtonSize),
                                 kPauseFace);
  kit::Icon(scene, button.Object(), "Icon", PauseIcon(),
            {{0.5f, 0.5f}, {kPauseButtonSize * 0.7f, kPauseButtonSize * 0.7f}, {}});
  OnClick(button, pause, &PausePanel::Pause);
}

}  // namespace

// Needs ui.gameplayUI to be set already, since the pause button is built into it, so the HUD has
// to be built first.
void BuildPausePanel(Scene& scene, UIManager& ui) {
  SceneObject& layer = Layer(scene, "PauseLayer");
  // The card's slide plays while the game is held, hence the exemption on the layer above it.
  layer.SetRunsWhilePaused(true);
  // The component sits on the layer, not on the panel below, so it stays active while the panel is
  // closed and can open it.
  PausePanel& pause = layer.AddComponent<PausePanel>();
  SceneObject& panel = scene.CreateObject(pause_names::kPanel, &layer);
  kit::Fill(panel);
  pause.panel = &panel;
  BuildCard(scene, panel, pause);
  panel.SetActive(false);
  BuildPauseButton(scene, *ui.gameplayUI, pause);
}

}  // namespace nf::main_ui
