// UI rectangle layout: anchors within the parent, size and pivot in reference
// pixels scaled to the window.
#include "platform/ui_rect.hpp"

#include <algorithm>

#include "platform/scene_object.hpp"
#include "platform/ui_system.hpp"
#include "platform/world.hpp"

namespace nf {

float UiScaleFactor(int screenWidth, int screenHeight) {
  return std::min(static_cast<float>(screenWidth) / kUiReferenceSize.x,
                  static_cast<float>(screenHeight) / kUiReferenceSize.y);
}

float UIRect::ScaleFactor() const {
  const ScreenSize& screen = GetWorld().screen;
  return UiScaleFactor(screen.width, screen.height);
}

UIRect* UIRect::ParentRect() const {
  const SceneObject* parent = Object().Parent();
  return parent ? parent->GetComponent<UIRect>() : nullptr;
}

ScreenRect UIRect::LayoutIn(const ScreenRect& parent, float scale) const {
  // The anchors span a box in the parent; sizeDelta grows it, and the pivot
  // sits at anchoredPosition from the anchors' pivot-weighted reference point.
  const float x0 = parent.x + anchorMin.x * parent.w, x1 = parent.x + anchorMax.x * parent.w;
  const float y0 = parent.y + anchorMin.y * parent.h, y1 = parent.y + anchorMax.y * parent.h;
  const float w = (x1 - x0) + sizeDelta.x * scale;
  const float h = (y1 - y0) + sizeDelta.y * scale;
  const float px = Lerp(x0, x1, pivot.x) + anchoredPosition.x * scale;
  const float py = Lerp(y0, y1, pivot.y) + anchoredPosition.y * scale;
  return {px - w * pivot.x, py - h * pivot.y, w, h};
}

ScreenRect UIRect::ScreenRectPx() const {
  const ScreenSize& screen = GetWorld().screen;
  const UIRect* parent = ParentRect();
  const ScreenRect outer = parent ? parent->ScreenRectPx()
                                  : ScreenRect{0, 0, static_cast<float>(screen.width),
                                               static_cast<float>(screen.height)};
  return LayoutIn(outer, ScaleFactor());
}

Vec2 UIRect::ScreenPosition() const {
  const ScreenRect r = ScreenRectPx();
  return {r.x + r.w * pivot.x, r.y + r.h * pivot.y};
}

void UIRect::SetScreenPosition(Vec2 px) {
  // The pivot moves one for one with anchoredPosition, whatever the anchors.
  const float scale = ScaleFactor();
  if (scale <= 0) return;
  anchoredPosition += (px - ScreenPosition()) / scale;
}

void UIRect::OnEnable() { GetWorld().Ui().Register(*this); }
void UIRect::OnDisable() { GetWorld().Ui().Unregister(*this); }

}  // namespace nf
