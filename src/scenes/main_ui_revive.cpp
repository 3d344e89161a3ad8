// The revive offer: over the dimmed field, a card that asks to continue, the
// countdown bar whose cover empties with the seconds left on it, the revive
// button and the skip button.
#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "scenes/main_ui.hpp"
#include "scenes/main_ui_art.hpp"
#include "scenes/main_ui_kit.hpp"
#include "scenes/main_ui_parts.hpp"
#include "ui/ui_manager.hpp"

namespace nf::main_ui {
namespace {

constexpr Vec2 kCardSize{900, 860};
constexpr Vec2 kBarSize{720, 76};

UIImage& CountdownBar(Scene& scene, SceneObject& card) {
  SceneObject& track = scene.CreateObject("CountdownBar", &card);
  kit::Place(track, {{0.5f, 0.5f}, kBarSize, {0, 60}});
  UIImage& back = track.AddComponent<UIImage>();
  kit::PaintOnShow(back, ui_art::BarTrack, kBarSize);
  back.raycastTarget = false;
  SceneObject& cover = scene.CreateObject("ReviveCover", &track);
  kit::Fill(cover);
  UIImage& fill = cover.AddComponent<UIImage>();
  kit::PaintOnShow(fill, ui_art::BarFill, kBarSize);
  fill.fillMethod = UIImage::FillMethod::Horizontal;
  fill.raycastTarget = false;
  // Full in the editor: the countdown only ever empties it.
  fill.SetFillAmount(1);
  return fill;
}

// The whole seconds left, on the bar over the cover, written by the countdown.
UIText& SecondsLeft(Scene& scene, SceneObject& card) {
  UIText& seconds = kit::Label(scene, card, "ReviveSeconds", "", 64, {{0.5f, 0.5f}, kBarSize, {0, 64}});
  seconds.outline = 5;
  return seconds;
}

}  // namespace

void BuildReviveOffer(Scene& scene, UIManager& ui) {
  SceneObject& layer = Layer(scene, "ReviveUI");
  ui.reviveUI = &layer;
  // Catches every tap: nothing of the field or the HUD reacts behind the offer.
  Backdrop(scene, layer, kDim, true);
  SceneObject& card = kit::Card(scene, layer, "ReviveCard", At(540, 1000, kCardSize.x, kCardSize.y));
  kit::Label(scene, card, "Title", "CONTINUE?", 100, {{0.5f, 1}, {800, 130}, {0, -110}});
  kit::Label(scene, card, "Hint", "Watch a video to keep your score", 42, {{0.5f, 1}, {820, 70}, {0, -210}},
             kit::kMutedText);
  ui.reviveCoverImg = &CountdownBar(scene, card);
  ui.reviveSecondsTxt = &SecondsLeft(scene, card);

  UIButton& revive = IconButton(scene, card, ui_names::kRevive, "REVIVE", ui_art::IconSprite(ui_art::Icon::Video),
                                {{0.5f, 0}, {600, 180}, {0, 300}}, kPlayColor);
  OnClick(revive, ui, &UIManager::ReviveBtn);
  UIButton& skip = kit::Button(scene, card, ui_names::kSkip, "NO THANKS", {{0.5f, 0}, {440, 130}, {0, 120}}, kQuietColor);
  OnClick(skip, ui, &UIManager::SkipBtn);
  // Shown only when a life is lost: built hidden, its art is painted then.
  layer.SetActive(false);
}

}  // namespace nf::main_ui
