// Text label drawing: reference sizes scaled to the window, through the text cache.
#include "platform/ui_text.hpp"

namespace nf {

void UIText::Draw(DrawContext& ctx, const ScreenRect& rect, float scale) const {
  if (text.empty() || color.a <= 0) return;
  TextStyle style;
  style.pixelSize = fontSize * scale;
  style.color = color;
  style.align = align;
  style.outline = outline * scale;
  style.outlineColor = outlineColor;
  ctx.DrawText(text, rect, style);
}

}  // namespace nf
