// The notice's strip at the top of the screen and its frame check.
#include "services/save_notice.hpp"

#include "platform/preference_store.hpp"
#include "platform/scene.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_text.hpp"
#include "platform/world.hpp"

namespace nf {

void SaveNotice::OnCreate() {
  SceneObject& object = Object().GetScene().CreateObject("SaveNotice", &Object());
  UIRect& rect = object.AddComponent<UIRect>();
  rect.anchorMin = {0, 1};
  rect.anchorMax = {1, 1};
  rect.pivot = {0.5f, 1};
  rect.sizeDelta = {0, 64};
  UIImage& band = object.AddComponent<UIImage>();
  band.color = {0.55f, 0.08f, 0.10f, 0.92f};
  // Read, not touched: the game under it stays playable.
  band.raycastTarget = false;
  UIText& text = object.AddComponent<UIText>();
  text.text = kText;
  text.fontSize = 30;
  object.SetActive(false);
  strip = &object;
}

void SaveNotice::OnFrame() {
  World& world = GetWorld();
  const bool failing = world.HasPrefs() && world.Prefs().SavingFails();
  if (strip->ActiveSelf() != failing) strip->SetActive(failing);
}

}  // namespace nf
