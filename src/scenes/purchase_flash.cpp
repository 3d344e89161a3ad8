// The purchase flash: a white face over the button that fades, and a gold
// caption that rises above it and fades. Both are for the eye only: neither
// catches a tap, and the button's own rect never moves.
#include "scenes/purchase_flash.hpp"

#include <algorithm>
#include <cassert>

#include "platform/scene.hpp"
#include "platform/ui_button.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"
#include "scenes/screen_kit.hpp"

namespace nf {
namespace {

constexpr float kGlowAlpha = 0.7f;
constexpr float kRise = 150;  // reference px over the flash
constexpr float kCaptionStartY = 40;

}  // namespace

void PurchaseFlash::Play() {
  left_ = kSeconds;
  Show(true);
  OnFrame();
}

void PurchaseFlash::Show(bool shown) {
  glow->Object().SetActive(shown);
  caption->Object().SetActive(shown);
}

void PurchaseFlash::OnFrame() {
  if (left_ <= 0) return;
  const float done = std::clamp(1 - left_ / kSeconds, 0.0f, 1.0f);
  glow->color.a = kGlowAlpha * (1 - done);
  caption->color.a = 1 - done * done;
  captionRect->anchoredPosition.y = kCaptionStartY + kRise * done;
  left_ -= GetWorld().time.Delta();
  if (left_ <= 0) Show(false);
}

PurchaseFlash& AddPurchaseFlash(Scene& scene, UIButton& button, const char* caption) {
  SceneObject& object = button.Object();
  const Vec2 size = object.GetComponent<UIRect>()->sizeDelta;
  SceneObject& light = scene.CreateObject("PurchaseGlow", &object);
  kit::Fill(light);
  UIImage& glow = light.AddComponent<UIImage>();
  glow.sprite = kit::ButtonFace(static_cast<int>(size.x), static_cast<int>(size.y));
  glow.raycastTarget = false;
  light.SetActive(false);

  UIText& rising = kit::Label(scene, object, "PurchaseCaption", caption, 56,
                              {{0.5f, 1}, {size.x + 120, 80}, {0, kCaptionStartY}}, kit::kGold);
  rising.Object().SetActive(false);

  PurchaseFlash& flash = object.AddComponent<PurchaseFlash>();
  flash.glow = &glow;
  flash.caption = &rising;
  flash.captionRect = rising.GetComponent<UIRect>();
  return flash;
}

void PlayPurchaseFlash(UIButton& button) {
  PurchaseFlash* flash = button.GetComponent<PurchaseFlash>();
  assert(flash && "PlayPurchaseFlash: the button has no flash; add one with AddPurchaseFlash");
  flash->Play();
}

}  // namespace nf
