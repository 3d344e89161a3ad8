// The UI event system: which UI elements are live, which of them lie under the
// pointer, pressing and clicking buttons, and drawing the UI in hierarchy order.
#pragma once
#include <string_view>
#include <vector>

#include "platform/math.hpp"

namespace nf {

class DrawContext;
class Input;
class SceneObject;
class UIButton;
class UIRect;
class World;

// Order: depth first through the hierarchy, siblings in child order, the
// active scene before the one that survives loads; later draws on top.
// Hits: an active object whose UIRect contains the point and that carries a
// live UIImage or UIRawImage with raycastTarget set, or a live UIButton.
// Text never blocks the pointer.
class UiSystem {
 public:
  // Hooks Draw into the world's renderer, after the world pass.
  explicit UiSystem(World& world);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // Frame step 2: a press selects and presses the button under it (or clears
  // the selection); a release over the pressed, interactable button clicks it.
  void HandlePointer(const Input& input);

  // Every UI element under the point, top-most first; `out` is emptied first.
  void RaycastAll(Vec2 screenPoint, std::vector<SceneObject*>& out) const;
  // Whether the live UI element is laid out with nothing drawn over it at the
  // point that catches the pointer, other than its own children: a button
  // under an ad card is covered, a banner over the field is not.
  bool IsUncoveredAt(const SceneObject& element, Vec2 point) const;
  // Whether a UI element catches the pointer there (the ship must not follow
  // a tap on a button).
  bool IsPointerOverUi(Vec2 screenPoint) const;

  SceneObject* CurrentSelected() const { return selected_; }
  void SetSelected(SceneObject* object) { selected_ = object; }
  UIButton* PressedButton() const { return pressed_; }
  // The element under the press may be dragged: once the pointer has gone
  // further than `slopPx` from where it went down (at any frame up to and
  // including the release), the press is a move and its release clicks
  // nothing. A tap within that reach still clicks.
  void AllowDragOfPress(float slopPx);

  // The first active UI object of that name in hierarchy order, for scripts.
  SceneObject* FindByName(std::string_view name) const;

  // Frame step 7, after the world: every active UI element in hierarchy order.
  void Draw(DrawContext& ctx) const;

  // Called by the widgets as they go live and stop being live.
  void Register(UIRect& rect);
  void Unregister(UIRect& rect);
  void Forget(UIButton& button);

 private:
  struct Placed {
    UIRect* rect;
    ScreenRect px;
  };
  struct Pending {
    SceneObject* object;
    ScreenRect parent;
  };
  struct Root {
    int rank;
    std::size_t index;
    SceneObject* object;
  };

  // Lays out every active UI element into order_, bottom-most first.
  void BuildOrder() const;
  void CollectRoots() const;
  void WalkFrom(SceneObject& root, const ScreenRect& screen, float scale) const;
  SceneObject* TopHit(Vec2 point) const;
  UIButton* ButtonAt(Vec2 point) const;
  void Press(Vec2 point);
  void ReleaseAt(Vec2 point);
  void CancelClickOnceDragged(Vec2 point);
  void DrawElement(DrawContext& ctx, const Placed& placed, float scale) const;

  World& world_;
  std::vector<UIRect*> rects_;  // live, in the order they went live
  SceneObject* selected_ = nullptr;
  UIButton* pressed_ = nullptr;
  Vec2 pressPoint_{};
  float dragSlopPx_ = -1;  // below zero: the press cannot become a drag
  // Scratch reused by every walk, so a steady frame allocates nothing.
  mutable std::vector<Root> roots_;
  mutable std::vector<Pending> stack_;
  mutable std::vector<Placed> order_;
};

// Whether the object catches the pointer (see the order note above).
bool CatchesPointer(const SceneObject& object);

}  // namespace nf
