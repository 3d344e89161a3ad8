// UIImage: a sprite (or, without one, a plain filled rectangle) over its
// UIRect, with a fill amount for bars and covers that empty.
#pragma once
#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/sprite.hpp"

namespace nf {

class DrawContext;

class UIImage : public Component {
 public:
  enum class FillMethod { None, Horizontal, Vertical };

  SpritePtr sprite;  // null draws a filled rectangle in `color`
  Color color{1, 1, 1, 1};
  FillMethod fillMethod = FillMethod::None;
  // Whether the image catches the pointer (a drag switches it off meanwhile).
  bool raycastTarget = true;

  float FillAmount() const { return fillAmount_; }
  // Clamped to 0..1; NaN counts as empty.
  void SetFillAmount(float amount);

  // `tint` is `color` as the owning button wants it shown.
  void Draw(DrawContext& ctx, const ScreenRect& rect, Color tint) const;
  // The part of `rect` that the fill amount leaves visible.
  ScreenRect FilledRect(const ScreenRect& rect) const;

 private:
  float fillAmount_ = 1;
};

}  // namespace nf
