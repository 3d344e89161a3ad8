// Image drawing and the fill amount that bars and covers empty through.
#include "platform/ui_image.hpp"

#include <cmath>

#include "platform/draw_context.hpp"

namespace nf {

void UIImage::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : Clamp01(amount); }

ScreenRect UIImage::FilledRect(const ScreenRect& rect) const {
  ScreenRect shown = rect;
  // The origin corner stays put, so the rect empties towards its left or bottom edge: width 200 at
  // 0.25 leaves 50.
  if (fillMethod == FillMethod::Horizontal) shown.w *= fillAmount_;
  if (fillMethod == FillMethod::Vertical) shown.h *= fillAmount_;
  return shown;
}

void UIImage::Draw(DrawContext& ctx, const ScreenRect& rect, Color tint) const {
  if (tint.a <= 0) return;
  const bool filled = fillMethod != FillMethod::None;
  // The amount counts only with a fill method; under None, even 0 draws the whole image.
  if (filled && fillAmount_ <= 0) return;
  if (!sprite) {
    ctx.FillRect(FilledRect(rect), tint);
  } else if (filled && fillAmount_ < 1) {
    // The sprite gets the full rect plus the amount, not the shortened rect.
    ctx.DrawSpriteFilled(*sprite, rect, tint, fillAmount_, fillMethod == FillMethod::Horizontal);
  } else {
    ctx.DrawSprite(*sprite, rect, tint);
  }
}

}  // namespace nf
