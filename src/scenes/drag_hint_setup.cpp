// The hint's object: the component on an object that stays active, and the
// drawn arrow, finger and words under one art object that it shows and hides.
#include "scenes/drag_hint_setup.hpp"

#include "platform/scene.hpp"
#include "platform/sprite_renderer.hpp"
#include "platform/world_text.hpp"
#include "scenes/art/hint_art.hpp"
#include "scenes/templates.hpp"
#include "ui/drag_hint.hpp"

namespace nf {
namespace {

// Above the ship's rows, where a thumb would start the drag; over the balls
// and the ship so that it is never hidden.
constexpr Vec3 kHintPlace{0, -3.6f, 0};
constexpr float kWordsAbove = 1.0f;
constexpr float kWordsHeight = 0.5f;
constexpr int kHintOrder = draw_order::kShip + 2;

}  // namespace

void AddDragHint(Scene& scene) {
  SceneObject& object = scene.CreateObject("DragHint");
  DragHint& hint = object.AddComponent<DragHint>();

  SceneObject& art = scene.CreateObject("DragHintArt", &object);
  art.transform.SetPosition(kHintPlace);
  scene.CreateObject("Arrow", &art).AddComponent<SpriteRenderer>(art::HintArrowSprite(), kHintOrder);
  SceneObject& finger = scene.CreateObject("Finger", &art);
  finger.AddComponent<SpriteRenderer>(art::HintFingerSprite(), kHintOrder + 1);

  SceneObject& words = scene.CreateObject("Words", &art);
  words.transform.SetLocalPosition({0, kWordsAbove, 0});
  WorldText& text = words.AddComponent<WorldText>();
  text.text = "Drag to move";
  text.worldHeight = kWordsHeight;
  text.sortingOrder = kHintOrder + 2;

  hint.art = &art;
  hint.finger = &finger;
}

}  // namespace nf
