// Raw image drawing: the texture stretched over the rect.
#include "platform/ui_raw_image.hpp"

#include "platform/draw_context.hpp"

namespace nf {

void UIRawImage::Draw(DrawContext& ctx, const ScreenRect& rect) const {
  if (color.a <= 0) return;
  if (texture) {
    ctx.DrawTexture(*texture, rect, color);
  } else {
    ctx.FillRect(rect, color);
  }
}

}  // namespace nf
