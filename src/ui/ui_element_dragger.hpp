// UIElementDragger: lets the player move UI elements tagged "UIDrag" with the
// pointer; the element follows while the press lasts and stays where let go.
#pragma once
#include <string_view>
#include <vector>

#include "platform/component.hpp"

namespace nf {

class SceneObject;
class UIImage;
class UIRect;

// Only the top-most UI element under the pointer counts, and only if it
// carries the tag itself: a tagged element under another one is not picked.
// The dragged element must live as long as this component (same scene), since
// a drag holds on to it between frames.
class UIElementDragger : public Component {
 public:
  static constexpr std::string_view DRAGGABLE_TAG = "UIDrag";

  // How far, in reference pixels, the pointer may wander from the press and
  // still count as a tap on the element (which clicks it) rather than a move.
  static constexpr float TAP_SLOP = 24;

  bool dragging = false;
  UIRect* objectToDrag = nullptr;
  UIImage* objecttoDragImage = nullptr;
  // Reused by every query under the pointer.
  std::vector<SceneObject*> hitObjects;

  UIElementDragger();

  void OnFrame() override;

  // The top-most UI element under the pointer, or null.
  SceneObject* GetObjectUnderMouse();
  // Its placement if it is tagged "UIDrag", else null.
  UIRect* GetDraggableTransformUnderMouse();

 private:
  void BeginDrag(UIRect& element);
  void EndDrag();
};

}  // namespace nf
