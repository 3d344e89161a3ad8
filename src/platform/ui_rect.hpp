// UIRect: the rectangle of a UI element, laid out on the 1080 x 1920 reference
// screen and scaled to the window; anchors are fractions of the parent UIRect.
#pragma once
#include "platform/component.hpp"
#include "platform/math.hpp"

namespace nf {

// The screen the UI is designed for; every UI length is in these pixels.
inline constexpr Vec2 kUiReferenceSize{1080, 1920};

// The UI parent is the UIRect of the object's parent; an object whose parent
// has none is a root and lays out on the whole screen.
class UIRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};  // 0..1 of the parent rect
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition;       // the pivot from the anchors' reference point, reference px
  Vec2 sizeDelta{100, 100};    // the size beyond the anchors' span, reference px
  Vec2 pivot{0.5f, 0.5f};      // 0..1 of this rect, from its bottom left

  // Screen pixels per reference pixel.
  float ScaleFactor() const;
  // Screen pixels, origin bottom left, y up (the pointer's space).
  ScreenRect ScreenRectPx() const;
  // This rect inside an already laid-out parent, so a walk down the tree need
  // not climb back up for every element.
  ScreenRect LayoutIn(const ScreenRect& parent, float scale) const;
  // The pivot in screen pixels: what dragging moves and what follows the pointer.
  Vec2 ScreenPosition() const;
  void SetScreenPosition(Vec2 px);

  UIRect* ParentRect() const;

  void OnEnable() override;
  void OnDisable() override;
};

// min(w / 1080, h / 1920): the whole reference screen stays visible even if
// the window is not exactly 9:16.
float UiScaleFactor(int screenWidth, int screenHeight);

}  // namespace nf
