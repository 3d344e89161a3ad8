// The drag of a tagged UI element: picked on the press of "Fire", moved to
// the pointer every frame, let go on its release.
#include "ui/ui_element_dragger.hpp"

#include "platform/scene_object.hpp"
#include "platform/ui_image.hpp"
#include "platform/ui_rect.hpp"
#include "platform/ui_system.hpp"
#include "platform/world.hpp"

namespace nf {

UIElementDragger::UIElementDragger() { hitObjects.reserve(16); }

void UIElementDragger::OnFrame() {
  const Input& input = GetWorld().input;
  if (input.GetButtonDown("Fire")) {
    // A drag still marked here lost its release while this component was
    // disabled: end it first, so its element catches the pointer again.
    EndDrag();
    objectToDrag = GetDraggableTransformUnderMouse();
    if (objectToDrag) BeginDrag(*objectToDrag);
  }
  // The element's own offset from the pointer is not kept: it jumps there.
  if (dragging) objectToDrag->SetScreenPosition(input.PointerPosition());
  if (input.GetButtonUp("Fire")) EndDrag();
}

void UIElementDragger::BeginDrag(UIRect& element) {
  dragging = true;
  World& world = GetWorld();
  world.Ui().AllowDragOfPress(TAP_SLOP * UiScaleFactor(world.screen.width, world.screen.height));
  objecttoDragImage = element.GetComponent<UIImage>();
  // While it moves, the element lets the pointer through to what lies below.
  if (objecttoDragImage) objecttoDragImage->raycastTarget = false;
}

void UIElementDragger::EndDrag() {
  if (!dragging) return;
  dragging = false;
  if (objecttoDragImage) objecttoDragImage->raycastTarget = true;
}

SceneObject* UIElementDragger::GetObjectUnderMouse() {
  World& world = GetWorld();
  world.Ui().RaycastAll(world.input.PointerPosition(), hitObjects);
  return hitObjects.empty() ? nullptr : hitObjects.front();
}

UIRect* UIElementDragger::GetDraggableTransformUnderMouse() {
  SceneObject* object = GetObjectUnderMouse();
  if (!object || !object->CompareTag(DRAGGABLE_TAG)) return nullptr;
  return object->GetComponent<UIRect>();
}

}  // namespace nf
